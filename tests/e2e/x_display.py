"""The X display the wizard shows on: the session's own, or an Xvfb started for the run.

Pictures come from ImageMagick's `import`, pointer and windows from `xdotool`.
"""

import os
import subprocess
import time

from png_image import Image


def display_reachable(display):
    """True when an X server answers on the display."""
    if not display:
        return False
    result = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
    return result.returncode == 0


_FREE_DISPLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "free-x-display.sh")


def _free_display_number(first=160, last=259):
    result = subprocess.run([_FREE_DISPLAY, str(first), str(last)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=20)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.decode(errors="replace").strip())
    return int(result.stdout)


class XDisplay:
    """An X display; start() makes a private Xvfb, attach() uses one that runs already."""

    def __init__(self, name, process=None):
        self.name = name
        self._process = process
        self.width, self.height = self._geometry()

    @classmethod
    def attach(cls, name):
        return cls(name)

    @classmethod
    def start(cls, log_path, size="1024x768x24"):
        for _ in range(5):
            name = ":%d" % _free_display_number()
            log = open(log_path, "ab")
            process = subprocess.Popen(["Xvfb", name, "-screen", "0", size, "-nolisten", "tcp"],
                                       stdout=log, stderr=log)
            log.close()
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and process.poll() is None:
                if display_reachable(name):
                    return cls(name, process)
                time.sleep(0.2)
            if process.poll() is None:
                process.kill()
            process.wait()
        raise RuntimeError("Xvfb did not start (see %s)" % log_path)

    @property
    def private(self):
        return self._process is not None

    def stop(self):
        if self._process is not None and self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout.decode("utf-8", errors="replace")

    def _geometry(self):
        width, height = self.run("xdotool", "getdisplaygeometry").split()
        return int(width), int(height)

    def capture(self):
        """The whole screen as it is now."""
        raw = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             timeout=60, check=True).stdout
        return Image.from_rgb(self.width, self.height, raw)

    def windows_named(self, title):
        """Ids of the visible windows whose title is exactly title."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, check=False)
        return [int(line) for line in out.split()]

    def visible_windows(self):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", ".*", check=False)
        return [int(line) for line in out.split()]

    def window_geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self.run("xdotool", "getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def click(self, x, y, timeout=30):
        """Moves the pointer to x, y, waits until the window under it has shown the pointer's
        arrival (hover), and presses there."""
        self.run("xdotool", "mousemove", str(x), str(y))
        self.wait_pointer_shown(x, y, timeout)
        self.run("xdotool", "click", "1")

    def pointer(self):
        values = dict(line.partition("=")[::2] for line in
                      self.run("xdotool", "getmouselocation", "--shell").splitlines())
        return int(values["X"]), int(values["Y"])

    def wait_pointer_shown(self, x, y, timeout=30, radius=40):
        """Until the pointer is at x, y and the screen around it has settled: two pictures
        in a row alike (a hover paint comes between them otherwise). Over an animation the
        picture never settles; there the press goes ahead after a few pictures."""
        deadline = time.monotonic() + timeout
        while self.pointer() != (x, y):
            if time.monotonic() > deadline:
                raise RuntimeError("the pointer did not reach %d,%d" % (x, y))
            time.sleep(0.05)
        self.wait_settled((x - radius, y - radius, 2 * radius, 2 * radius), deadline, pictures=8)

    def wait_settled(self, rect, deadline, pictures=None):
        """The picture of rect (x, y, width, height) once two captures in a row agree. Past
        the deadline (or after that many pictures, when given) the last picture, or an
        error when no count was given."""
        last = None
        taken = 0
        while True:
            part = self.capture().crop(*rect)
            taken += 1
            if last is not None and part.pixels == last.pixels:
                return part
            if pictures is not None and taken >= pictures:
                return part
            if time.monotonic() > deadline:
                raise RuntimeError("the screen at %s kept changing" % (rect,))
            last = part

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)
