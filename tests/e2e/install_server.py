"""The sample product served for one run: generated for a base URL, served by nginx through
tools/server/serve-sample.sh, install reports taken by its collector."""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from loopback_ports import free_port_pair, port_free  # noqa: E402  (shared with tests/sample)


def require_free_ports(*ports):
    """Fails clearly when a fixed port is taken (by another run, say)."""
    for port in ports:
        if not port_free(port):
            raise RuntimeError("loopback port %d is taken; stop what listens there and run again" % port)


def generate_sample(source_dir, build_dir, base_url, www):
    """The sample product's server folder for base_url, from the programs of build_dir."""
    result = subprocess.run(
        ["python3", os.path.join(source_dir, "tools", "sample", "make_sample.py"), "--build-dir", build_dir,
         "--base-url", base_url, "--www", www],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if result.returncode != 0:
        raise RuntimeError("make_sample.py failed:\n" + result.stdout.decode(errors="replace"))
    return os.path.join(www, *base_url.split("://", 1)[1].split("/", 1)[1].strip("/").split("/"))


class InstallServer:
    """nginx on 127.0.0.1:port serving www, the collector on collector_port (default port + 1);
    state in state_dir."""

    def __init__(self, source_dir, www, port, state_dir, rate=None, collector_port=None):
        self.script = os.path.join(source_dir, "tools", "server", "serve-sample.sh")
        self.www, self.port, self.state, self.rate = www, port, state_dir, rate
        self.collector_port = collector_port or port + 1
        os.makedirs(state_dir, exist_ok=True)

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.port

    def _serve(self, command, *args):
        env = dict(os.environ)
        env["NIVORA_COLLECTOR_PORT"] = str(self.collector_port)
        env.pop("NIVORA_SERVE_RATE", None)
        if self.rate:
            env["NIVORA_SERVE_RATE"] = self.rate
        result = subprocess.run(["bash", self.script, command] + list(args), env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            raise RuntimeError("serve-sample.sh %s failed:\n%s" % (command, result.stdout.decode(errors="replace")))

    def start(self):
        self._serve("start", self.www, str(self.port), self.state)

    def stop(self):
        self._serve("stop", str(self.port), self.state)

    def access_log(self):
        """The logged requests: [(method, path, status, range header)]."""
        path = os.path.join(self.state, "access.log")
        if not os.path.exists(path):
            return []
        requests = []
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                try:
                    request = line.split('"')[1].split()
                    status = line.split('"')[2].split()[0]
                    range_header = line.split('range="', 1)[1].split('"', 1)[0]
                except IndexError:
                    continue
                requests.append((request[0], request[1], int(status), range_header))
        return requests

    def reports(self):
        """The install reports the collector received, in order."""
        path = os.path.join(self.state, "reports.jsonl")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]
