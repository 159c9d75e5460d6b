"""A throwaway Wine world for one run: its own WINEPREFIX and HOME, a persistent wineserver,
the display to show windows on, and the paths and registry of that prefix."""

import os
import shutil
import subprocess
import tempfile
import time

from registry_file import read_reg, write_reg


def find_wine64():
    for candidate in ("/usr/lib/wine/wine64", shutil.which("wine64") or ""):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    out = subprocess.run(["dpkg", "-L", "wine64"], stdout=subprocess.PIPE, text=True).stdout
    for line in out.splitlines():
        if line.endswith("/wine64") and os.access(line, os.X_OK):
            return line
    raise RuntimeError("wine64 is not installed")


class WineSession:
    def __init__(self, root, display, wine64=None):
        self.root = os.path.abspath(root)
        self.prefix = os.path.join(self.root, "prefix")
        self.home = os.path.join(self.root, "home")
        self.display = display
        self.wine64 = wine64 or find_wine64()
        self.env = dict(os.environ)
        # X clients find their cookie through HOME unless XAUTHORITY says where: keep the
        # user's own for their display, as HOME changes below.
        cookie = os.path.join(os.path.expanduser("~"), ".Xauthority")
        if "XAUTHORITY" not in self.env and os.path.exists(cookie):
            self.env["XAUTHORITY"] = cookie
        self.env.update({
            "WINEPREFIX": self.prefix, "HOME": self.home, "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "DISPLAY": display.name,
        })
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "WINEARCH", "WINESERVER"):
            self.env.pop(name, None)

    # --- life cycle -------------------------------------------------------------------

    def start(self):
        """A fresh prefix and home (whatever the folder held before), booted."""
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.home)
        os.makedirs(self.prefix)  # the wineserver works inside it
        # A persistent server makes every later program start fast; -k in stop() ends it.
        subprocess.Popen(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
        _, output = self.run_program("wineboot", "-i", timeout=600)
        if not os.path.isdir(os.path.join(self.prefix, "drive_c", "windows", "system32")):
            raise RuntimeError("the Wine prefix was not made:\n" + output)

    def stop(self):
        """Ends every program of this prefix and its wineserver (other prefixes are left alone)."""
        if os.path.isdir(self.prefix):
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
            subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)

    # --- programs ----------------------------------------------------------------------

    def start_program(self, program, *args, log=None):
        out = open(log, "ab") if log else subprocess.DEVNULL
        try:
            return subprocess.Popen([self.wine64, program] + list(args), env=self.env,
                                    stdout=out, stderr=subprocess.STDOUT)
        finally:
            if log:
                out.close()

    def run_program(self, program, *args, timeout=120):
        """Runs a program to its end; returns (exit code, output text).

        The output goes through a file, not a pipe: Wine's background processes (the
        wineserver, services.exe) inherit the descriptors, and a pipe would never close."""
        with tempfile.TemporaryFile() as out:
            code = subprocess.run([self.wine64, program] + list(args), env=self.env, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=timeout).returncode
            out.seek(0)
            return code, out.read().decode("utf-8", errors="replace")

    # --- paths ---------------------------------------------------------------------------

    @property
    def user_folder(self):
        users = os.path.join(self.prefix, "drive_c", "users")
        names = [n for n in os.listdir(users) if n.lower() != "public"]
        if len(names) != 1:
            raise RuntimeError("cannot tell the user folder among %s" % names)
        return os.path.join(users, names[0])

    def unix_path(self, windows_path):
        """The Unix path of a Windows path of this prefix (drive letters as dosdevices says,
        letter case of the folders as they are on disk)."""
        drive, rest = windows_path[:2], windows_path[2:].replace("\\", "/").strip("/")
        base = os.path.realpath(os.path.join(self.prefix, "dosdevices", drive.lower()))
        path = base
        for part in [p for p in rest.split("/") if p]:
            candidate = os.path.join(path, part)
            if not os.path.exists(candidate) and os.path.isdir(path):
                matches = [n for n in os.listdir(path) if n.lower() == part.lower()]
                if matches:
                    candidate = os.path.join(path, matches[0])
            path = candidate
        return path

    def windows_path(self, unix_path):
        """The Windows path of a Unix path: under drive C: when it lies there, else on Z:."""
        unix_path = os.path.abspath(unix_path)
        drive_c = os.path.realpath(os.path.join(self.prefix, "drive_c"))
        real = os.path.realpath(unix_path) if os.path.exists(unix_path) else unix_path
        for candidate in (unix_path, real):
            if candidate == drive_c or candidate.startswith(drive_c + "/"):
                return "C:" + (candidate[len(drive_c):].replace("/", "\\") or "\\")
        return "Z:" + unix_path.replace("/", "\\")

    # --- registry ------------------------------------------------------------------------

    def _registry_file(self, kind):
        """A new file name inside drive C:, which every prefix has."""
        folder = os.path.join(self.prefix, "drive_c", "registry-files")
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, "%s-%d.reg" % (kind, time.monotonic_ns()))

    def import_registry(self, keys, view=32):
        """Writes {key path: {name: text}} (REG_SZ values) into the given registry view."""
        path = self._registry_file("import")
        write_reg(path, keys)
        code, output = self.run_program("reg", "import", self.windows_path(path), "/reg:%d" % view)
        if code != 0:
            raise RuntimeError("reg import failed: " + output)

    def export_registry(self, key, view=32):
        """{key path: {name: (type, value)}} of the key and its subkeys; {} when it does not exist."""
        path = self._registry_file("export")
        code, _ = self.run_program("reg", "export", key, self.windows_path(path), "/reg:%d" % view, "/y")
        if code != 0 or not os.path.exists(path):
            return {}
        try:
            return read_reg(path)
        finally:
            os.remove(path)

    def registry_values(self, key, view=32):
        """{name: text} of one key's values; None when the key does not exist."""
        keys = self.export_registry(key, view)
        if not keys:
            return None
        top = min(keys, key=lambda name: name.count("\\"))
        return {name: value for name, (_, value) in keys[top].items()}
