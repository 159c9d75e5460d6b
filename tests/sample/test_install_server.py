#!/usr/bin/env python3
"""The install server of the demo and the happy-path tests (tools/server/serve-sample.sh):
nginx on loopback serving a generated sample with HEAD and byte ranges and logging the
Range header, the report collector recording POSTs, and stop and restart in the middle
of a slowed-down download."""

import base64
import http.client
import json
import os
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_fixture as fx  # noqa: E402

REPORT_PATH = "/statistical/put/nivoraInstall"
REPORT_BODY = b'{\n\t"deviceNumber" : "6f1c0b9e-2d43-4c55-9a1e-3b7d2e8f9a10",\n\t"installType" : 0,\n\t"moduleId" : 0\n}\n'


def request(port, method, path, headers=None, body=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def refuses_connections(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) != 0



def access_log_lines(state, until, patience=10.0):
    """The install server's access log once until(lines) holds (or patience runs out): nginx
    writes a request's line after its last byte went out, so a client holding the whole
    answer can look a moment too early."""
    deadline = time.monotonic() + patience
    while True:
        with open(os.path.join(state, "access.log"), encoding="utf-8") as f:
            lines = f.read().splitlines()
        if until(lines) or time.monotonic() > deadline:
            return lines
        time.sleep(0.05)

class InstallServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = fx.free_port_pair()
        cls.www = fx.scratch_folder("install-server")
        cls.base = "http://127.0.0.1:%d/install/" % cls.port
        result = fx.make_sample(cls.www, cls.base)
        assert result.returncode == 0, result.stderr
        cls.product = os.path.join(cls.www, "install")
        cls.manifest = fx.read_manifest(cls.product)
        cls.state = os.path.join(cls.www, "state")
        cls.serve("start", cls.www, str(cls.port), cls.state)

    @classmethod
    def tearDownClass(cls):
        cls.serve("stop", str(cls.port), cls.state)

    @classmethod
    def serve(cls, *args, env=None, check=True):
        result = fx.run(["bash", fx.SERVE] + list(args), env=dict(os.environ, **(env or {})))
        if check:
            assert result.returncode == 0, result.stdout + result.stderr
        return result

    def path_of(self, url):
        return url[len("http://127.0.0.1:%d" % self.port):]

    def file_bytes(self, url):
        with open(fx.local_path(self.product, self.base, url), "rb") as f:
            return f.read()

    def access_log(self, awaited):
        """The access log, once a line holds the awaited text."""
        return "\n".join(access_log_lines(self.state, lambda lines: any(awaited in line for line in lines)))

    def test_head_announces_the_size_of_every_named_file(self):
        for element in self.manifest:
            for key, url in fx.url_keys_of(element):
                with self.subTest(element["appPath"], key=key):
                    status, headers, body = request(self.port, "HEAD", self.path_of(url))
                    self.assertEqual(200, status)
                    self.assertEqual(str(len(self.file_bytes(url))), headers["Content-Length"])
                    self.assertEqual("bytes", headers.get("Accept-Ranges"))
                    self.assertEqual(b"", body)

    def test_manifest_is_served_byte_for_byte(self):
        status, _, body = request(self.port, "GET", "/install/" + fx.MANIFEST)
        self.assertEqual(200, status)
        with open(os.path.join(self.product, fx.MANIFEST), "rb") as f:
            self.assertEqual(f.read(), body)

    def test_byte_ranges(self):
        url = self.manifest[0]["downLoadUrl"]
        data = self.file_bytes(url)
        size = len(data)
        cases = [
            ("bytes=0-99", 206, data[:100], "bytes 0-99/%d" % size),
            ("bytes=100-", 206, data[100:], "bytes 100-%d/%d" % (size - 1, size)),
            ("bytes=-50", 206, data[-50:], "bytes %d-%d/%d" % (size - 50, size - 1, size)),
            ("bytes=%d-" % size, 416, None, "bytes */%d" % size),
        ]
        for range_header, status, expected, content_range in cases:
            with self.subTest(range_header):
                got_status, headers, body = request(self.port, "GET", self.path_of(url),
                                                    {"Range": range_header})
                self.assertEqual(status, got_status)
                self.assertEqual(content_range, headers.get("Content-Range"))
                if expected is not None:
                    self.assertEqual(expected, body)
                awaited = 'range="%s"' % range_header
                self.assertIn(awaited, self.access_log(awaited))

    def test_missing_file_is_404(self):
        self.assertEqual(404, request(self.port, "HEAD", "/install/packages/none.7z")[0])

    def test_collector_records_reports_and_only_reports(self):
        collector = self.port + 1
        reports = os.path.join(self.state, "reports.jsonl")
        before = open(reports).read().count("\n") if os.path.exists(reports) else 0
        cases = [
            ("POST", REPORT_PATH, REPORT_BODY, 200, True),
            ("POST", "/statistical/put/other", REPORT_BODY, 404, False),
            ("GET", REPORT_PATH, None, 404, False),
        ]
        for method, path, body, status, recorded in cases:
            with self.subTest(method, path=path):
                headers = {"Content-Type": "application/json"} if body else {}
                self.assertEqual(status, request(collector, method, path, headers, body)[0])
                with open(reports, encoding="utf-8") as f:
                    lines = f.read().splitlines()
                self.assertEqual(before + (1 if recorded else 0), len(lines))
                before = len(lines)
                if recorded:
                    report = json.loads(lines[-1])
                    self.assertEqual(REPORT_PATH, report["path"])
                    self.assertEqual("application/json", report["headers"]["Content-Type"])
                    self.assertEqual(REPORT_BODY, base64.b64decode(report["bodyBase64"]))
                    self.assertEqual(REPORT_BODY.decode(), report["body"])

    def test_second_start_and_bad_arguments_are_refused(self):
        other_port = str(fx.free_port_pair())
        other_state = os.path.join(self.www, "other-state")
        cases = [
            ("second start", ["start", self.www, str(self.port), self.state], {}, "already running"),
            ("port taken", ["start", self.www, str(self.port), other_state], {}, "is taken"),
            ("not a port", ["start", self.www, "http", other_state], {}, "not a port"),
            ("missing folder", ["start", os.path.join(self.www, "none"), other_port, other_state], {},
             "no such folder"),
            ("rate that is not a rate", ["start", self.www, other_port, other_state],
             {"NIVORA_SERVE_RATE": "1k; root /"}, "not an nginx rate"),
        ]
        for title, args, env, message in cases:
            with self.subTest(title):
                result = self.serve(*args, env=env, check=False)
                self.assertNotEqual(0, result.returncode)
                self.assertIn(message, result.stderr)
                self.assertTrue(refuses_connections(int(other_port)))


class InterruptedDownload(unittest.TestCase):
    """The server stopped in the middle of a slowed-down download and started again:
    the rest comes with a range request, which the access log shows."""

    def test_resume_after_restart(self):
        port = fx.free_port_pair()
        www = fx.scratch_folder("interrupted")
        base = "http://127.0.0.1:%d/install/" % port
        self.assertEqual(0, fx.make_sample(www, base).returncode)
        state = os.path.join(www, "state")
        url = fx.read_manifest(os.path.join(www, "install"))[0]["downLoadUrl"]
        path = url[len("http://127.0.0.1:%d" % port):]
        with open(fx.local_path(os.path.join(www, "install"), base, url), "rb") as f:
            data = f.read()
        serve = ["bash", fx.SERVE]
        slow = dict(os.environ, NIVORA_SERVE_RATE="16k")
        self.assertEqual(0, fx.run(serve + ["start", www, str(port), state], env=slow).returncode)
        try:
            self.assertEqual(200, request(port, "HEAD", path)[0])
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            connection.request("GET", path)
            response = connection.getresponse()
            self.assertEqual(str(len(data)), response.getheader("Content-Length"))
            received = response.read(4096)
            self.assertEqual(0, fx.run(serve + ["stop", str(port), state]).returncode)
            self.assertTrue(refuses_connections(port))
            with self.assertRaises(http.client.IncompleteRead) as cut:
                response.read()
            received += cut.exception.partial
            connection.close()
            self.assertLess(len(received), len(data))

            self.assertEqual(0, fx.run(serve + ["start", www, str(port), state]).returncode)
            status, _, rest = request(port, "GET", path, {"Range": "bytes=%d-" % len(received)})
            self.assertEqual(206, status)
            self.assertEqual(data, received + rest)
            resumed = 'range="bytes=%d-"' % len(received)
            log = access_log_lines(state, lambda lines: bool(lines) and resumed in lines[-1])
            self.assertIn('"HEAD %s HTTP/1.1" 200' % path, log[0], "the log of the first run is kept")
            self.assertIn(resumed, log[-1])
        finally:
            fx.run(serve + ["stop", str(port), state])
        self.assertTrue(refuses_connections(port) and refuses_connections(port + 1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
