#!/usr/bin/env python3
"""Fault-injecting HTTP/1.1 test server (Python 3 standard library only).

Start
    python3 tests/server/test_server.py --root DIR [--port-file FILE] [--port N] [--host H]

Binds 127.0.0.1 (or --host) on port N, an ephemeral one by default, writes the port
number to FILE (atomically: a reader never sees half a number), prints
"serving DIR at http://HOST:PORT" and serves until SIGTERM or Ctrl-C. Every connection
has its own thread, so a stalled answer never blocks other clients. The ctest harness
(tests/harness/run-test.sh, tests declared with SERVER) starts it and exports
NIVORA_TEST_SERVER (base URL) and NIVORA_TEST_SERVER_ROOT (DIR); benchmarks and
end-to-end scripts may start it by hand.

Files
    GET and HEAD serve the files under DIR (never outside it) with Content-Length,
    Accept-Ranges and single byte ranges ("Range: bytes=A-B", "A-", "-N" give 206 with
    Content-Range; a start past the end gives 416). A missing file or a folder gives
    404 with an HTML page. POST answers 200 with the body "{}" (application/json).

Recorded requests
    Every request is appended, before it is answered, as one JSON object per line to
    DIR/_requests.jsonl:
        {"method": "POST", "path": "/statistical/put/x", "version": "HTTP/1.1",
         "headers": {"Content-Type": "application/json", ...}, "body": "..."}
    "path" is the request target as sent (query included); header names keep the case
    the client sent; "body" is the request body decoded as UTF-8 (empty when none).
    Windows programs under Wine read it as Z:<DIR>\\_requests.jsonl.

Behaviours (faults) are chosen per request path, from data, in two ways that combine:
  1. The rules file DIR/_rules.json, read on every request, so a test can write or
     change it at any time:
         {"/install/widgets_config.nivo": {"status": 404},
          "/packages/*.7z": {"throttle": 100000, "drop": 5000}}
     A key is an exact path (query excluded) or an fnmatch pattern; an exact key wins,
     otherwise the first matching pattern in file order.
  2. A path prefix /_fault/FAULTS/REST, where FAULTS is a comma-separated list of NAME or
     NAME=VALUE (VALUE percent-decoded) and REST is the file served:
         /_fault/drop=1000/pkg.bin           first 1000 bytes of DIR/pkg.bin, then close
         /_fault/stall=0,norange/pkg.bin     headers, then silence
         /_fault/redirect/_fault/status=404/x   302 to /_fault/status=404/x
     A prefix behaviour overrides a rule of the same name.

  NAME          VALUE     effect
  status        code      answer this status with an HTML page instead of the file
  page          text      the body of a status answer (default: a small HTML page)
  redirect      [target]  answer 302 with Location target (without value: "/" + REST)
  chunked       -         no Content-Length; the body goes in chunked encoding
  norange       -         ignore Range: always 200 with the whole file
  drop          bytes     close the connection after this many body bytes
  stall         bytes     send this many body bytes, then nothing until the client leaves
  throttle      bytes/s   send the body at most this fast
  delay         seconds   wait before answering at all (status line included)
  hold          bytes     send this many body bytes, then hold the rest until the test
                          releases held answers (the file DIR/_released appears; writing
                          new rules takes it away), so a test, not a clock, decides when
                          a transfer ends
  head_length   bytes     a HEAD announces this Content-Length (GET unchanged)
  length        bytes     announce this Content-Length whatever the body holds
  body          text      serve this text instead of a file (any method)
  file          path      serve the file at this path (below DIR) in place of the one asked for
  endless       -         a GET is chunked, and after the body zero bytes without end (at most
                          ENDLESS_LIMIT): when the client leaves, the body bytes sent go
                          as {"path": ..., "sent": N} to DIR/_sent.jsonl

A new behaviour is one entry in BEHAVIOURS plus its use in Response/transmit.
"""

import argparse
import fnmatch
import json
import os
import select
import signal
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FAULT_PREFIX = "/_fault/"
RULES_FILE = "_rules.json"
RELEASE_FILE = "_released"
REQUESTS_FILE = "_requests.jsonl"
SENT_FILE = "_sent.jsonl"
# An endless body ends here, so a client that never stops cannot keep the server busy.
ENDLESS_LIMIT = 1024 * 1024 * 1024
BLOCK = 64 * 1024
STALL_LIMIT_SECONDS = 3600


def flag(value):
    return value not in (False, None, "0", 0, "false")


# NAME -> parser of its value (a text from a path prefix, or a JSON value from a rule).
BEHAVIOURS = {
    "status": int,
    "page": str,
    "redirect": lambda v: v if isinstance(v, str) and v not in ("", "1") else True,
    "chunked": flag,
    "norange": flag,
    "drop": int,
    "stall": int,
    "throttle": int,
    "delay": float,
    "hold": int,
    "head_length": int,
    "length": int,
    "body": str,
    "file": str,
    "endless": flag,
}


def parse_behaviours(items, source):
    """Validated behaviours from (name, value) pairs; unknown names are an error."""
    result = {}
    for name, value in items:
        if name not in BEHAVIOURS:
            raise ValueError(f"unknown behaviour {name!r} in {source}")
        result[name] = BEHAVIOURS[name](value)
    return result


def prefix_behaviours(path):
    """(behaviours, rest of the path) of a /_fault/FAULTS/REST path; ({}, path) otherwise."""
    if not path.startswith(FAULT_PREFIX):
        return {}, path
    faults, _, rest = path[len(FAULT_PREFIX):].partition("/")
    items = []
    for part in filter(None, faults.split(",")):
        name, has_value, value = part.partition("=")
        items.append((name, urllib.parse.unquote(value) if has_value else True))
    return parse_behaviours(items, path), "/" + rest


def rule_behaviours(root, path):
    try:
        with open(os.path.join(root, RULES_FILE), encoding="utf-8") as f:
            rules = json.load(f)
    except FileNotFoundError:
        return {}
    if path in rules:
        return parse_behaviours(rules[path].items(), RULES_FILE)
    for pattern, behaviour in rules.items():
        if fnmatch.fnmatchcase(path, pattern):
            return parse_behaviours(behaviour.items(), RULES_FILE)
    return {}


def parse_range(header, size):
    """(start, end inclusive) of a single byte range, "unsatisfiable", or None to ignore."""
    if not header or not header.startswith("bytes=") or "," in header:
        return None
    first, _, last = header[len("bytes="):].strip().partition("-")
    try:
        if first == "":
            count = int(last)
            return (max(size - count, 0), size - 1) if count > 0 and size > 0 else "unsatisfiable"
        start = int(first)
        end = int(last) if last else size - 1
    except ValueError:
        return None
    if start >= size or end < start:
        return "unsatisfiable"
    return start, min(end, size - 1)


def html_page(status, reason):
    return (f"<html><head><title>{status} {reason}</title></head>"
            f"<body><h1>{status} {reason}</h1></body></html>\n").encode()


class Response:
    """Status, headers and a body source: bytes, or a byte range of a file."""

    def __init__(self, status, content_type="text/html", data=b""):
        self.status = status
        self.headers = [("Content-Type", content_type)]
        self.data = data
        self.file_path = None
        self.offset = 0
        self.size = len(data)

    def from_file(self, path, offset, size):
        self.file_path, self.offset, self.size = path, offset, size
        return self

    def blocks(self):
        if self.file_path is None:
            for i in range(0, len(self.data), BLOCK):
                yield self.data[i:i + BLOCK]
            return
        with open(self.file_path, "rb") as f:
            f.seek(self.offset)
            left = self.size
            while left > 0:
                block = f.read(min(BLOCK, left))
                if not block:
                    return
                left -= len(block)
                yield block


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def version_string(self):
        return "NivoraTestServer"

    # -- request entry points --------------------------------------------------------
    def do_GET(self):
        self.answer()

    def do_HEAD(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def do_PUT(self):
        self.answer()

    # -- flow ------------------------------------------------------------------------
    def answer(self):
        body = self.read_request_body()
        self.record(body)
        target = urllib.parse.urlsplit(self.path).path
        try:
            behaviour, file_path = prefix_behaviours(target)
            behaviour = {**rule_behaviours(self.server.root, file_path), **behaviour}
        except (ValueError, json.JSONDecodeError) as error:
            self.log_message("bad behaviour: %s", error)
            self.transmit(Response(500, data=html_page(500, str(error))), {})
            return
        if "delay" in behaviour:
            time.sleep(behaviour["delay"])
        self.transmit(self.choose_response(behaviour, behaviour.get("file", file_path)), behaviour)

    def choose_response(self, behaviour, file_path):
        if "redirect" in behaviour:
            target = file_path if behaviour["redirect"] is True else behaviour["redirect"]
            response = Response(302, data=html_page(302, "Found"))
            response.headers.append(("Location", target))
            return response
        if "status" in behaviour:
            status = behaviour["status"]
            page = behaviour.get("page")
            data = page.encode() if page is not None else html_page(status, self.reason(status))
            return Response(status, data=data)
        if "body" in behaviour:
            return Response(200, "application/octet-stream", behaviour["body"].encode())
        if self.command in ("POST", "PUT"):
            return Response(200, "application/json", b"{}")
        return self.file_response(file_path, behaviour)

    def file_response(self, file_path, behaviour):
        local = self.local_path(file_path)
        if local is None or not os.path.isfile(local):
            return Response(404, data=html_page(404, "Not Found"))
        size = os.path.getsize(local)
        wanted = None if behaviour.get("norange") else parse_range(self.headers.get("Range"), size)
        if wanted == "unsatisfiable":
            response = Response(416, data=html_page(416, "Range Not Satisfiable"))
            response.headers.append(("Content-Range", f"bytes */{size}"))
            return response
        if wanted is None:
            response = Response(200, "application/octet-stream").from_file(local, 0, size)
        else:
            start, end = wanted
            response = Response(206, "application/octet-stream").from_file(local, start, end - start + 1)
            response.headers.append(("Content-Range", f"bytes {start}-{end}/{size}"))
        if not behaviour.get("norange"):
            response.headers.append(("Accept-Ranges", "bytes"))
        return response

    def local_path(self, file_path):
        root = os.path.realpath(self.server.root)
        local = os.path.realpath(os.path.join(root, urllib.parse.unquote(file_path).lstrip("/")))
        return local if local == root or local.startswith(root + os.sep) else None

    # -- sending ---------------------------------------------------------------------
    def transmit(self, response, behaviour):
        endless = bool(behaviour.get("endless")) and self.command != "HEAD"
        chunked = bool(behaviour.get("chunked")) or endless
        self.send_response(response.status)
        for name, value in response.headers:
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            length = response.size
            if self.command == "HEAD" and "head_length" in behaviour:
                length = behaviour["head_length"]
            elif "length" in behaviour:
                length = behaviour["length"]
            self.send_header("Content-Length", str(length))
            if length != response.size:
                self.close_connection = True
        if any(name in behaviour for name in ("drop", "stall", "delay")):
            self.close_connection = True
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        if self.command == "HEAD":
            return
        if endless:
            self.send_endless(response, behaviour)
            return
        self.send_body(response, behaviour, chunked)

    def send_endless(self, response, behaviour):
        sent = 0
        try:
            for block in response.blocks():
                self.write_piece(block, True)
                sent += len(block)
            zeros = bytes(BLOCK)
            while sent < ENDLESS_LIMIT:
                self.write_piece(zeros, True)
                sent += len(zeros)
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True
        line = json.dumps({"path": self.path, "sent": sent}) + "\n"
        with self.server.record_lock:
            with open(os.path.join(self.server.root, SENT_FILE), "a", encoding="utf-8") as f:
                f.write(line)

    def send_body(self, response, behaviour, chunked):
        budget = min((behaviour[n] for n in ("drop", "stall") if n in behaviour), default=None)
        pace = Pace(behaviour.get("throttle"))
        try:
            for block in self.held(response.blocks(), behaviour.get("hold")):
                if budget is not None:
                    block = block[:budget]
                    budget -= len(block)
                for piece in pace.pieces(block):
                    self.write_piece(piece, chunked)
                if budget == 0:
                    break
            else:
                if chunked:
                    self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
                return
            self.wfile.flush()
            if "stall" in behaviour:
                self.wait_for_client_to_leave()
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def write_piece(self, piece, chunked):
        if not piece:
            return
        if chunked:
            self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
        else:
            self.wfile.write(piece)

    def held(self, blocks, hold):
        """The body's blocks; after the first `hold` bytes, waits for the release."""
        for block in blocks:
            if hold is not None and len(block) > hold:
                yield block[:hold]
                self.wfile.flush()
                self.wait_for_release()
                block, hold = block[hold:], None
            elif hold is not None:
                hold -= len(block)
            yield block

    def wait_for_release(self):
        """Until the test writes the release file, or the client leaves."""
        release = os.path.join(self.server.root, RELEASE_FILE)
        deadline = time.monotonic() + STALL_LIMIT_SECONDS
        while time.monotonic() < deadline and not os.path.exists(release):
            readable, _, _ = select.select([self.connection], [], [], 0.05)
            if readable and not self.connection.recv(1, socket.MSG_PEEK):
                return

    def wait_for_client_to_leave(self):
        deadline = time.monotonic() + STALL_LIMIT_SECONDS
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.5)
            if readable and not self.connection.recv(1, socket.MSG_PEEK):
                return

    # -- request side ----------------------------------------------------------------
    def read_request_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def record(self, body):
        headers = {}
        for name, value in self.headers.items():
            headers[name] = f"{headers[name]}, {value}" if name in headers else value
        entry = {"method": self.command, "path": self.path, "version": self.request_version,
                 "headers": headers, "body": body.decode("utf-8", "replace")}
        line = json.dumps(entry, ensure_ascii=False) + "\n"
        with self.server.record_lock:
            with open(os.path.join(self.server.root, REQUESTS_FILE), "a", encoding="utf-8") as f:
                f.write(line)

    def reason(self, status):
        return self.responses.get(status, ("Status",))[0]

    def log_message(self, format, *args):
        sys.stderr.write("%s [%s] %s\n" % (self.address_string(), self.log_date_time_string(),
                                           format % args))


class Pace:
    """Splits blocks and sleeps so that at most `rate` bytes go out per second."""

    def __init__(self, rate):
        self.rate = rate
        self.started = time.monotonic()
        self.sent = 0

    def pieces(self, block):
        if not self.rate:
            yield block
            return
        step = max(1, self.rate // 10)
        for i in range(0, len(block), step):
            piece = block[i:i + step]
            due = self.started + (self.sent + len(piece)) / self.rate
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            self.sent += len(piece)
            yield piece


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, root):
        super().__init__(address, Handler)
        self.root = root
        self.record_lock = threading.Lock()

    def handle_error(self, request, client_address):
        # Clients that hang up early are part of the tests, not server errors.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def write_port_file(path, port):
    temporary = path + ".partial"
    with open(temporary, "w") as f:
        f.write(str(port))
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="folder to serve")
    parser.add_argument("--port-file", help="file that receives the port number")
    parser.add_argument("--port", type=int, default=0, help="port (default: ephemeral)")
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()

    root = os.path.abspath(args.root)
    os.makedirs(root, exist_ok=True)
    server = Server((args.host, args.port), root)
    port = server.server_address[1]
    # SIGTERM ends serve_forever like Ctrl-C; connection threads are daemons.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.port_file:
        write_port_file(args.port_file, port)
    print(f"serving {root} at http://{args.host}:{port}", flush=True)
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
