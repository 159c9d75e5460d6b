"""Everything one end-to-end run stands on: a display, a fresh Wine prefix and home, the
installer copied into it, the install server, and where the product's files land.

The prefix has no Z: drive. Wine maps the whole Unix file system there, and the wizard
proposes the fixed drive with the most free space for the wallpapers (Z:\\NivoraResource
would be /NivoraResource on this machine); without it C: is the only fixed drive, so the
proposals are the same on every machine and nothing is written outside the run's folder.
"""

import os
import shutil
import subprocess
import time

from wine_session import WineSession
from x_display import XDisplay, display_reachable

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\nivora"
PRODUCT_KEY = r"HKCU\Software\nivora"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
DESKTOP_MENU_KEY = r"HKCR\Directory\Background\shell\nivora"
MACHINE_KEY = r"HKLM\Software\Microsoft\Cryptography"


class World:
    def __init__(self, work_dir, log=print, display_name=None):
        self.work = os.path.abspath(work_dir)
        self.log = log
        self._display_name = display_name
        self.display = None
        self.wine = None
        self.programs = []

    # --- set-up and tear-down ----------------------------------------------------------

    def start(self):
        os.makedirs(self.work, exist_ok=True)
        if self._display_name and display_reachable(self._display_name):
            self.display = XDisplay.attach(self._display_name)
        else:
            self.display = XDisplay.start(os.path.join(self.work, "xvfb.log"))
        self.log("display %s%s" % (self.display.name, " (Xvfb of this run)" if self.display.private else ""))
        self.wine = WineSession(os.path.join(self.work, "session"), self.display)
        started = time.monotonic()
        self.wine.start()
        os.remove(os.path.join(self.wine.prefix, "dosdevices", "z:"))
        self.log("fresh Wine prefix %s (%.0f s)" % (self.wine.prefix, time.monotonic() - started))

    def stop(self):
        for process in self.programs:
            if process.poll() is None:
                process.kill()
        if self.wine is not None:
            self.wine.stop()
        for process in self.programs:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        if self.display is not None:
            self.display.stop()

    def discard_prefix(self):
        """Removes the stopped run's Wine prefix and home; logs and screenshots stay."""
        if self.wine is not None:
            shutil.rmtree(self.wine.root, ignore_errors=True)

    # --- files inside the prefix --------------------------------------------------------

    def put_program(self, source, windows_folder, name=None):
        """Copies a program into the prefix; returns its Windows path."""
        folder = self.wine.unix_path(windows_folder)
        os.makedirs(folder, exist_ok=True)
        name = name or os.path.basename(source)
        shutil.copyfile(source, os.path.join(folder, name))
        return windows_folder.rstrip("\\") + "\\" + name

    def write_file(self, windows_path, data):
        path = self.wine.unix_path(windows_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return path

    def start_program(self, windows_path, *args, log_name=None):
        """Starts a Windows program of the prefix (working folder: its own)."""
        folder = self.wine.unix_path(windows_path.rsplit("\\", 1)[0])
        log = os.path.join(self.work, (log_name or os.path.basename(windows_path.replace("\\", "/"))) + ".log")
        out = open(log, "ab")
        try:
            process = subprocess.Popen([self.wine.wine64, windows_path] + list(args), env=self.wine.env,
                                       cwd=folder, stdout=out, stderr=subprocess.STDOUT)
        finally:
            out.close()
        self.programs.append(process)
        return process

    # --- where the product lands ---------------------------------------------------------

    @property
    def user_windows_folder(self):
        return "C:\\users\\" + os.path.basename(self.wine.user_folder)

    @property
    def app_data(self):
        return self.user_windows_folder + "\\AppData\\Roaming"

    @property
    def default_install_folder(self):
        return self.app_data + "\\Nivora"

    @property
    def default_resource_folder(self):
        return self.app_data + "\\NivoraResource"

    @property
    def data_folder(self):
        return self.user_windows_folder + "\\Documents\\Nivora"

    @property
    def desktop_link(self):
        return self.wine.unix_path(self.user_windows_folder + "\\Desktop") + "/nivora.lnk"

    def temp_folders(self):
        user = self.wine.user_folder
        return [os.path.join(user, "Temp"), os.path.join(user, "AppData", "Local", "Temp")]

    def set_manifest_base_url(self, url):
        """devconfig.ini in the data folder: the product's own override of the server address."""
        self.write_file(self.data_folder + "\\devconfig.ini", "[install]\r\nurlrequest=%s\r\n" % url)

    # --- registry ------------------------------------------------------------------------

    def registry(self, key, view=32):
        return self.wine.registry_values(key, view)

    def machine_guid(self):
        # Wine's own value, which the installer reports as the device number. In the emulated
        # machine reg.exe now and then ends without writing its export; reading the value
        # again hides nothing of the installer's.
        for _ in range(3):
            values = self.wine.registry_values(MACHINE_KEY, view=64) or {}
            if values.get("MachineGuid"):
                return values["MachineGuid"]
        return ""
