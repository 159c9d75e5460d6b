#!/usr/bin/env python3
"""The install-report collector: a small HTTP server on loopback that accepts the
installer's reports (POST /statistical/put/nivoraInstall) and appends each one --
time, headers and body -- as one JSON line to a file. Standard library only.

    report_collector.py --port 18081 --out reports.jsonl [--host 127.0.0.1]

Each line: {"time", "method", "path", "headers": {name: value}, "body" (UTF-8 text,
undecodable bytes replaced), "bodyBase64" (the exact bytes), "bodyLength"}.
The answer is 200 with {"code": 0}; other paths get 404 and are not recorded.
"""

import argparse
import base64
import datetime
import http.server
import json
import sys
import threading
import urllib.parse

REPORT_PATH = "/statistical/put/nivoraInstall"
MAX_BODY = 1 << 20


class ReportStore:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def append(self, record):
        line = json.dumps(record, ensure_ascii=False) + "\n"
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(line)
            f.flush()


class ReportHandler(http.server.BaseHTTPRequestHandler):
    server_version = "NivoraReportCollector/1.0"
    protocol_version = "HTTP/1.1"

    def _answer(self, status, body):
        data = json.dumps(body).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            return None
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            return None
        if length < 0 or length > MAX_BODY:
            return None
        return self.rfile.read(length)

    def do_POST(self):
        if urllib.parse.urlsplit(self.path).path != REPORT_PATH:
            self._answer(404, {"code": 404})
            return
        body = self._read_body()
        if body is None:
            self.close_connection = True
            self._answer(411, {"code": 411})
            return
        self.server.store.append({
            "time": datetime.datetime.now().isoformat(timespec="milliseconds"),
            "method": "POST",
            "path": self.path,
            "headers": {name: value for name, value in self.headers.items()},
            "body": body.decode("utf-8", errors="replace"),
            "bodyBase64": base64.b64encode(body).decode("ascii"),
            "bodyLength": len(body),
        })
        self._answer(200, {"code": 0})

    def do_GET(self):
        self._answer(404, {"code": 404})

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))


def main(argv):
    parser = argparse.ArgumentParser(description="Nivora install-report collector")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--out", required=True, help="file the reports are appended to")
    args = parser.parse_args(argv)
    server = http.server.ThreadingHTTPServer((args.host, args.port), ReportHandler)
    server.store = ReportStore(args.out)
    sys.stderr.write("collecting reports on http://%s:%d%s into %s\n"
                     % (args.host, args.port, REPORT_PATH, args.out))
    sys.stderr.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
