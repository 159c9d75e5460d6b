"""Loopback ports for the Linux-side tests' servers (the sample checks, the end-to-end runs)."""

import socket


def port_free(port):
    """Whether nothing listens on 127.0.0.1:port (a moment ago)."""
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def free_port_pair():
    """A loopback port p with p + 1 free as well (the report collector's)."""
    for _ in range(50):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if port < 65534 and port_free(port + 1):
            return port
    raise RuntimeError("no free pair of loopback ports")
