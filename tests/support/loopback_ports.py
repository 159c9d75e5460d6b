"""Loopback ports for the Linux-side servers of the tests (the sample checks, the end-to-end
runs) and of the benchmarks. Run on its own, it prints one free port."""

import socket


def port_free(port):
    """Whether nothing listens on 127.0.0.1:port (a moment ago)."""
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def free_port():
    """A loopback port that was free a moment ago."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_port_pair():
    """A loopback port p with p + 1 free as well (the report collector's)."""
    for _ in range(50):
        port = free_port()
        if port < 65534 and port_free(port + 1):
            return port
    raise RuntimeError("no free pair of loopback ports")


if __name__ == "__main__":
    print(free_port())
