#!/usr/bin/env python3
"""End-to-end runs of the real installer.exe under Wine, clicked through with xdotool.

    e2e_cases.py --case NAME --source DIR --binary DIR --installer EXE --work DIR [options]

Each case gets a fresh Wine prefix and home, its own Xvfb display, and (online cases) the
sample product served by nginx; it drives the wizard like a person and then checks what
landed on disk, in the registry (32-bit view) and at the report collector.

  fresh           fresh online install through every page
  upgrade         over a current-generation installation whose Portal.exe runs
  legacy          over an older-generation (1.x) installation, resources moved to a new folder
  resume          the server dies mid-download; retry after it is back resumes the download
  offline         the offline installer with no server at all
  second-start    a second installer start shows only the notice
"""

import argparse
import glob
import json
import os
import shutil
import sys
import time
import traceback
import urllib.parse

from e2e_world import DESKTOP_MENU_KEY, PRODUCT_KEY, RUN_KEY, UNINSTALL_KEY, World
from install_server import InstallServer, free_port_pair, generate_sample, require_free_ports
from product_checks import (Checks, Product, check_absent, check_data_folder, check_installed_components,
                            check_report, check_unpacked, default_paper_content)
from shell_link import read_shell_link
from wizard_driver import WizardDriver

OLD_PROGRAM_FOLDER = "C:\\Program Files (x86)\\Nivora"
OLD_RESOURCE_FOLDER = "C:\\NivoraRes"
LEGACY_PROGRAM_FOLDER = "C:\\Program Files (x86)\\NIVORA1"
LEGACY_RESOURCE_FOLDER = "C:\\NivoraOldRes"


def log(text):
    print(text, flush=True)


def quoted_when_blank(path):
    """A program path as the installer stores it in a command value."""
    return '"%s"' % path if " " in path else path


class Run:
    """One case: its world, server, wizard driver and checks."""

    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.checks = Checks(log)
        self.world = World(os.path.join(self.work, "world"), log, display_name=args.display)
        self.server = None
        self.product = None
        self.driver = None
        self.dates = []

    # --- set-up ----------------------------------------------------------------------------

    def start(self):
        self.world.start()
        self.driver = WizardDriver(self.world.display, self.args.source,
                                   shots_dir=os.path.join(self.work, "screenshots"), log=log)

    def serve(self, fixed_port=False, rate=None):
        """The sample product on loopback. fixed_port: on the port the installer was built for
        (no devconfig.ini); otherwise on a free port that devconfig.ini names. The collector
        always listens on the build's statistics port."""
        stats_port = self.args.base_port + 1
        port = self.args.base_port if fixed_port else free_port_pair()
        require_free_ports(port, stats_port)
        base_url = "http://127.0.0.1:%d/install/" % port
        www = os.path.join(self.work, "www")
        product_dir = generate_sample(self.args.source, self.args.binary, base_url, www)
        self.product = Product(product_dir, base_url, self.work)
        self.server = InstallServer(self.args.source, www, port, os.path.join(self.work, "server"), rate=rate,
                                    collector_port=stats_port)
        self.server.start()
        if not fixed_port:
            self.world.set_manifest_base_url(base_url)
        log("install server %s (reports on port %d)" % (base_url, stats_port))

    def start_installer(self, exe=None, again=False):
        """Copies the installer into the prefix and starts it; again: starts the copy once more."""
        path = "C:\\installer\\installer.exe"
        if not again:
            self.world.put_program(exe or self.args.installer, "C:\\installer")
        self.dates.append(time.strftime("%Y%m%d"))
        process = self.world.start_program(path, log_name="installer-%d" % len(self.dates))
        log("started %s" % path)
        return process

    def stop(self):
        try:
            self.world.stop()
        finally:
            if self.server is not None:
                self.server.stop()

    # --- common walks and checks -----------------------------------------------------------

    def walk_to_install(self, process):
        """From the module page through the folder page to the install page."""
        self.driver.click("btn_next_to_choose_res_directory")
        self.driver.wait_page(2, process=process)
        self.driver.click("next1")

    def finish_install(self, process, timeout=300):
        """The install page (unless the install is over before it is seen twice), then the last."""
        page, shot = self.driver.wait_pages((3, 4), process=process)
        if page == 3:
            shot = self.driver.wait_page(4, process=process, timeout=timeout)
        self.dates.append(time.strftime("%Y%m%d"))
        return shot

    def wait_for_reports(self, count=1, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and len(self.server.reports()) < count:
            time.sleep(0.5)
        return self.server.reports()

    def unix(self, windows_path):
        return self.world.wine.unix_path(windows_path)

    def check_registration(self, install_dir, resource_dir, autostart=True, verified=True):
        checks, version = self.checks, self.product.version
        entry = self.world.registry(UNINSTALL_KEY, view=32)
        checks.true("uninstall entry in the 32-bit view", entry is not None)
        entry = entry or {}
        expected = {
            "Publisher": "Nivora团队", "DisplayName": "Nivora", "DisplayIcon": install_dir + "\\Portal.exe",
            "DisplayVersion": version, "InstallLocation": install_dir + "\\", "ResLocation": resource_dir + "\\",
            "UninstallString": quoted_when_blank(install_dir + "\\uninstall.exe"), "UrlInfoAbout": self.args.about_url,
        }
        for name, value in expected.items():
            checks.equal("uninstall entry %s" % name, entry.get(name), value)
        checks.true("uninstall entry InstallDate is the day of the install", entry.get("InstallDate") in self.dates,
                    "got %r, expected one of %s" % (entry.get("InstallDate"), self.dates))
        # An installer that verified the manifest keeps its signing time; the embedded
        # package of the offline installer is signed by nothing.
        names = list(expected) + ["InstallDate"]
        if verified:
            accepted = entry.get("AcceptedManifestTime")
            checks.true("uninstall entry AcceptedManifestTime is a signing time",
                        isinstance(accepted, bytes) and len(accepted) == 8 and int.from_bytes(accepted, "little") > 0,
                        "got %r" % (accepted,))
            names.append("AcceptedManifestTime")
        checks.equal("uninstall entry has exactly its values", sorted(entry), sorted(names))
        checks.true("no uninstall entry in the 64-bit view", self.world.registry(UNINSTALL_KEY, view=64) is None)
        product_key = self.world.registry(PRODUCT_KEY) or {}
        for name, value in (("installBiZhiDir", resource_dir), ("installDir", install_dir),
                            ("ProductVersion", version), ("UpdateVersion", version),
                            ("NivoraAppData", self.world.data_folder)):
            checks.equal("product key %s" % name, product_key.get(name), value)
        run_value = (self.world.registry(RUN_KEY) or {}).get("nivora")
        checks.equal("Run value nivora", run_value, quoted_when_blank(install_dir + "\\Portal.exe") if autostart else None)
        link = self.world.desktop_link
        checks.true("desktop shortcut nivora.lnk exists", os.path.isfile(link))
        if os.path.isfile(link):
            shortcut = read_shell_link(link)
            checks.equal("shortcut target", shortcut["target"].lower(), (install_dir + "\\Portal.exe").lower())
            checks.equal("shortcut working folder", shortcut["workingFolder"].lower(), install_dir.lower())
            checks.equal("shortcut icon", shortcut["iconLocation"].lower(), (install_dir + "\\Portal.exe").lower())
            checks.equal("shortcut arguments", shortcut["arguments"], "")

    def print_records(self):
        for key, view in ((UNINSTALL_KEY, 32), (PRODUCT_KEY, 32), (RUN_KEY, 32)):
            log("%s:" % key)
            for name, value in sorted((self.world.registry(key, view) or {}).items()):
                log("    %s = %s" % (name or "(default)", value))


# --- the cases ----------------------------------------------------------------------------------

def case_fresh(run):
    """Fresh online install through every page, then 立即体验."""
    run.serve(fixed_port=True)
    process = run.start_installer()
    driver, checks = run.driver, run.checks
    driver.wait_main_window(process=process)
    driver.save_window_shot(driver.capture(), "page0-start")
    shot = driver.wait_page(1, process=process)
    checks.equal("module list ticks (WallPaper, Fadeout, Dock) at first", driver.module_ticks(shot), [True, False, False])
    checks.true("install button enabled", driver.button_enabled(shot, "btn_next_to_choose_res_directory"))
    checks.true("licence and autostart ticked", driver.check_box_ticked(shot, "check_read_info")
                and driver.check_box_ticked(shot, "check_first_boot"))
    install_enabled = lambda shot: driver.button_enabled(shot, "btn_next_to_choose_res_directory")
    driver.click("check_read_info")
    licence = driver.watch(lambda shot: (driver.check_box_ticked(shot, "check_read_info"), install_enabled(shot)),
                           lambda value: value == (False, False))
    checks.equal("unticking the licence disables the install button", licence, (False, False))
    driver.save_window_shot(driver.capture(), "page1-licence-unticked")
    driver.click("check_read_info")
    checks.true("ticking it again enables it", driver.watch(install_enabled, bool))
    checks.true("install folder proposed and created", os.path.isdir(run.unix(run.world.default_install_folder)))
    checks.true("resource folder proposed and created", os.path.isdir(run.unix(run.world.default_resource_folder)))
    driver.click_module(1)
    checks.equal("a click ticks Fadeout", driver.watch(driver.module_ticks, lambda t: t[1]), [True, True, False])
    driver.click("customize")
    checks.true("自定义 shows the install folder row",
                driver.watch(lambda shot: driver.element_shown(shot, "select_dir_button"), bool))
    driver.save_window_shot(driver.capture(), "page1-install-folder-row")
    driver.click("reback_tab11")
    driver.wait_page(1, process=process)
    run.walk_to_install(process)
    run.finish_install(process)

    install_dir, resource_dir = run.world.default_install_folder, run.world.default_resource_folder
    data_dir = run.unix(run.world.data_folder)
    selected = ["WallPaper", "Fadeout"]
    check_installed_components(checks, run.product, run.unix(install_dir), selected)
    check_unpacked(checks, "default wallpaper in the resource folder", default_paper_content(run.product),
                   run.unix(resource_dir))
    check_data_folder(checks, run.product, data_dir, selected)
    run.check_registration(install_dir, resource_dir)
    check_report(checks, run.wait_for_reports(), run.world.machine_guid(), 0)

    driver.click("btn_finished")
    process.wait(timeout=60)
    checks.equal("installer exit code after 立即体验", process.returncode, 0)
    started = os.path.join(run.unix(install_dir), "portal-started.log")
    deadline = time.monotonic() + 30
    while not os.path.exists(started) and time.monotonic() < deadline:
        time.sleep(0.5)
    checks.true("Portal.exe started after 立即体验", os.path.exists(started))
    if os.path.exists(started):
        records = [json.loads(line) for line in open(started, encoding="utf-8") if line.strip()]
        checks.equal("Portal.exe started once", len(records), 1)
        checks.equal("started Portal.exe is the installed launcher", records[0]["path"].lower(),
                     (install_dir + "\\Portal.exe").lower())
        log("Portal.exe start record: %s" % json.dumps(records[0], ensure_ascii=False))
    run.print_records()


def _put_current_installation(run):
    world = run.world
    for name in ("Portal.exe", "Refresher.exe"):
        world.put_program(os.path.join(run.args.binary, "sample", "bin", name), OLD_PROGRAM_FOLDER)
    for relative in ("Main\\core.ini", "WallPaper\\wallpaper.ini", "Dock\\dock.ini", "old-only.txt"):
        world.write_file(OLD_PROGRAM_FOLDER + "\\" + relative, "from version 2.1.0.0\r\n")
    world.write_file(OLD_RESOURCE_FOLDER + "\\mytheme\\theme.nivo", "theme of the user\r\n")
    world.wine.import_registry({
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora": {
            "Publisher": "Nivora团队", "DisplayName": "Nivora", "DisplayIcon": OLD_PROGRAM_FOLDER + "\\Portal.exe",
            "DisplayVersion": "2.1.0.0", "InstallDate": "20250101", "InstallLocation": OLD_PROGRAM_FOLDER + "\\",
            "ResLocation": OLD_RESOURCE_FOLDER + "\\", "UninstallString": OLD_PROGRAM_FOLDER + "\\uninstall.exe",
            "UrlInfoAbout": run.args.about_url},
        "HKEY_CURRENT_USER\\Software\\nivora": {"installBiZhiDir": OLD_RESOURCE_FOLDER + "\\"},
    })


def case_upgrade(run):
    """Over a current-generation installation with Portal.exe running."""
    run.serve()
    _put_current_installation(run)
    driver, checks, world = run.driver, run.checks, run.world
    portal = world.start_program(OLD_PROGRAM_FOLDER + "\\Portal.exe", "/stay", log_name="old-portal")
    started = run.unix(OLD_PROGRAM_FOLDER + "\\portal-started.log")
    deadline = time.monotonic() + 60
    while not os.path.exists(started) and time.monotonic() < deadline:
        time.sleep(0.3)
    checks.true("the old Portal.exe runs before the installer starts", os.path.exists(started) and portal.poll() is None)

    process = run.start_installer()
    driver.wait_main_window(process=process)
    shot = driver.wait_page(1, process=process)
    checks.equal("installed components locked and ticked (WallPaper, Fadeout, Dock)", driver.module_ticks(shot),
                 [True, False, True])
    # Clicks are handled in order: once the Fadeout click shows, the Dock click has been handled.
    driver.click_module(2)
    driver.click_module(1)
    ticks = driver.watch(driver.module_ticks, lambda t: t[1])
    checks.equal("a click on the locked Dock leaves it ticked, one on Fadeout ticks it", ticks, [True, True, True])
    driver.click_module(1)
    ticks = driver.watch(driver.module_ticks, lambda t: not t[1])
    checks.equal("a second click unticks Fadeout", ticks, [True, False, True])

    run.walk_to_install(process)
    box = driver.wait_message_box(process=process)
    checks.equal("the stop question is a question", box.kind, "question")
    checks.true("Portal.exe still runs while the question is open", portal.poll() is None)
    checks.true("the install has not started yet", os.path.isfile(run.unix(OLD_PROGRAM_FOLDER + "\\old-only.txt")))
    driver.answer(box, "continue")
    try:
        portal.wait(timeout=30)
    except Exception:  # still running: reported below
        pass
    checks.true("继续安装 terminated Portal.exe", portal.poll() is not None)
    run.finish_install(process)

    install_dir = OLD_PROGRAM_FOLDER
    checks.true("the old program folder was replaced (its old-only file is gone)",
                not os.path.exists(run.unix(install_dir + "\\old-only.txt")))
    check_installed_components(checks, run.product, run.unix(install_dir), ["WallPaper", "Dock"])
    checks.true("the user's theme stays in the resource folder",
                os.path.isfile(run.unix(OLD_RESOURCE_FOLDER + "\\mytheme\\theme.nivo")))
    check_absent(checks, "no default wallpaper over the user's theme", default_paper_content(run.product),
                 run.unix(OLD_RESOURCE_FOLDER))
    check_data_folder(checks, run.product, run.unix(run.world.data_folder), ["WallPaper", "Dock"])
    run.check_registration(install_dir, OLD_RESOURCE_FOLDER)
    check_report(checks, run.wait_for_reports(), run.world.machine_guid(), 0)
    driver.click("btn_close")
    process.wait(timeout=60)
    checks.equal("closing the complete page ends the installer", process.returncode, 0)
    checks.true("closing (not 立即体验) starts no product",
                not os.path.exists(run.unix(install_dir + "\\portal-started.log")))


LEGACY_RESOURCES = {"paper1\\theme.nivo": "theme 1", "paper1\\preview.png": "picture 1",
                    "paper2\\scene.dat": "scene 2", "library.db": "list of papers"}


def _put_legacy_installation(run):
    world = run.world
    world.put_program(os.path.join(run.args.binary, "sample", "bin", "Refresher.exe"), LEGACY_PROGRAM_FOLDER,
                      "NIVORA.exe")
    world.write_file(LEGACY_PROGRAM_FOLDER + "\\uninstall.exe", "not a program")
    world.write_file(LEGACY_PROGRAM_FOLDER + "\\Fadeout\\fadeout.ini", "version 1\r\n")
    for relative, text in LEGACY_RESOURCES.items():
        world.write_file(LEGACY_RESOURCE_FOLDER + "\\" + relative, text)
    world.write_file(run.world.user_windows_folder + "\\Desktop\\nivora.lnk", "shortcut of version 1")
    os.makedirs(run.unix(run.world.user_windows_folder + "\\Desktop") + "/Wallpapers")
    world.wine.import_registry({
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora": {
            "DisplayName": "NIVORA", "DisplayVersion": "1.8.3", "QuietUninstallString": "legacy only",
            "UninstallString": LEGACY_PROGRAM_FOLDER + "\\uninstall.exe"},
        "HKEY_CURRENT_USER\\Software\\nivora": {"installBiZhiDir": LEGACY_RESOURCE_FOLDER + "\\"},
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run": {
            "nivora": LEGACY_PROGRAM_FOLDER + "\\NIVORA.exe -autorun"},
        "HKEY_CLASSES_ROOT\\Directory\\Background\\shell\\nivora": {"": "用NIVORA设置壁纸"},
        "HKEY_CLASSES_ROOT\\Directory\\Background\\shell\\nivora\\command": {"": LEGACY_PROGRAM_FOLDER + "\\NIVORA.exe"},
    })


def case_legacy(run):
    """Over an older-generation (1.x) installation; the wallpapers move to a newly chosen folder."""
    run.serve()
    _put_legacy_installation(run)
    driver, checks, world = run.driver, run.checks, run.world
    checks.true("the desktop menu key exists before", bool(world.wine.export_registry(DESKTOP_MENU_KEY)))
    process = run.start_installer()
    driver.wait_main_window(process=process)
    shot = driver.wait_page(1, process=process)
    checks.equal("the 1.x components are locked and ticked", driver.module_ticks(shot), [True, True, True])
    driver.click("check_first_boot")
    autostart = driver.watch(lambda shot: driver.check_box_ticked(shot, "check_first_boot"), lambda ticked: not ticked)
    checks.true("autostart unticked", not autostart)
    driver.click("btn_next_to_choose_res_directory")
    driver.wait_page(2, process=process)
    driver.click("select_bizhidir_button")
    driver.pick_desktop_folder("Wallpapers")
    new_resources = world.user_windows_folder + "\\Desktop\\Wallpapers\\NivoraResource"
    deadline = time.monotonic() + 20
    while not os.path.isdir(run.unix(new_resources)) and time.monotonic() < deadline:
        time.sleep(0.3)
    checks.true("choosing a folder makes its NivoraResource subfolder", os.path.isdir(run.unix(new_resources)))
    driver.wait_page(2, process=process, label="page2-folder-chosen")
    driver.click("next1")
    run.finish_install(process)

    install_dir = LEGACY_PROGRAM_FOLDER
    for relative, text in LEGACY_RESOURCES.items():
        moved = run.unix(new_resources + "\\" + relative)
        checks.true("resource %s migrated" % relative, os.path.isfile(moved) and open(moved).read() == text)
        checks.true("resource %s left the old folder" % relative,
                    not os.path.exists(run.unix(LEGACY_RESOURCE_FOLDER + "\\" + relative)))
    check_absent(checks, "no default wallpaper over the migrated theme", default_paper_content(run.product),
                 run.unix(new_resources))
    checks.true("the 1.x program folder was removed (NIVORA.exe gone)",
                not os.path.exists(run.unix(install_dir + "\\NIVORA.exe")))
    check_installed_components(checks, run.product, run.unix(install_dir), ["WallPaper", "Fadeout", "Dock"])
    check_data_folder(checks, run.product, run.unix(world.data_folder), ["WallPaper", "Fadeout", "Dock"])
    run.check_registration(install_dir, new_resources, autostart=False)
    checks.true("the 1.x desktop menu key is removed", not world.wine.export_registry(DESKTOP_MENU_KEY))
    link = open(world.desktop_link, "rb").read() if os.path.exists(world.desktop_link) else b""
    checks.true("the 1.x desktop shortcut is replaced", b"version 1" not in link)
    check_report(checks, run.wait_for_reports(), world.machine_guid(), 1)
    driver.click("btn_close")
    process.wait(timeout=60)


def _partial_downloads(world):
    # In the installer's own package folder ("Nivora{guid}") in the user's temporary folder.
    return [f for folder in world.temp_folders()
            for f in glob.glob(os.path.join(folder, "Nivora{*}", "*.temp"))]


def case_resume(run):
    """The server dies mid-download; 继续安装 after it is back resumes with a range request."""
    run.serve(rate="24k")  # the first package then takes about ten seconds
    driver, checks, world = run.driver, run.checks, run.world
    process = run.start_installer()
    driver.wait_main_window(process=process)
    driver.wait_page(1, process=process, timeout=180)
    run.walk_to_install(process)
    deadline = time.monotonic() + 120
    partial = []
    while time.monotonic() < deadline:
        partial = [f for f in _partial_downloads(world) if os.path.getsize(f) >= 32768]
        if partial:
            break
        time.sleep(0.2)
    checks.true("a package is half downloaded", bool(partial))
    run.server.stop()
    kept = os.path.getsize(partial[0]) if partial else 0
    log("install server stopped with %d bytes in %s" % (kept, partial[0] if partial else "-"))
    box = driver.wait_message_box(process=process)
    checks.equal("the retry question is a question", box.kind, "question")
    checks.true("the partial download is kept", partial and os.path.exists(partial[0]))
    run.server.rate = None
    run.server.start()
    driver.answer(box, "continue")
    run.finish_install(process)
    resumed = [r for r in run.server.access_log() if r[0] == "GET" and r[3].startswith("bytes=")]
    checks.true("the download resumed with a range request answered 206",
                any(r[2] == 206 and int(r[3][6:].split("-")[0]) > 0 for r in resumed), "range requests: %s" % resumed)
    log("range requests: %s" % resumed)
    check_installed_components(checks, run.product, run.unix(world.default_install_folder), ["WallPaper"])
    check_unpacked(checks, "default wallpaper in the resource folder", default_paper_content(run.product),
                   run.unix(world.default_resource_folder))
    run.check_registration(world.default_install_folder, world.default_resource_folder)
    driver.click("btn_close")
    process.wait(timeout=60)


def case_offline(run):
    """The offline installer with no server running at all."""
    run.product = Product(run.args.offline_product, run.args.offline_base_url, run.work)
    driver, checks, world = run.driver, run.checks, run.world
    # No server at all: neither where the package's manifest points nor where the build's reports go.
    ports = [run.args.base_port, run.args.base_port + 1]
    manifest_address = urllib.parse.urlsplit(run.args.offline_base_url)
    if manifest_address.hostname in ("127.0.0.1", "localhost"):
        ports.append(manifest_address.port or 80)
    require_free_ports(*ports)
    process = run.start_installer(run.args.offline_installer)
    driver.wait_main_window(process=process)
    driver.wait_page(1, process=process)
    run.walk_to_install(process)
    run.finish_install(process)
    install_dir, resource_dir = world.default_install_folder, world.default_resource_folder
    check_installed_components(checks, run.product, run.unix(install_dir), ["WallPaper"])
    check_unpacked(checks, "default wallpaper in the resource folder", default_paper_content(run.product),
                   run.unix(resource_dir))
    check_data_folder(checks, run.product, run.unix(world.data_folder), ["WallPaper"])
    run.check_registration(install_dir, resource_dir, verified=False)
    driver.click("btn_close")
    process.wait(timeout=60)


def case_second_start(run):
    """A second installer start while the wizard is up shows only the notice."""
    run.serve()
    driver, checks = run.driver, run.checks
    first = run.start_installer()
    driver.wait_main_window(process=first)
    driver.wait_page(1, process=first)
    second = run.start_installer(again=True)
    box = driver.wait_message_box(process=second)
    checks.equal("the second start shows a notice", box.kind, "notice")
    checks.equal("the second start makes no wizard window", len(run.world.display.windows_named("Nivora安装")), 1)
    driver.answer(box, "ok")
    second.wait(timeout=60)
    checks.equal("the second installer ends with code 0", second.returncode, 0)
    checks.true("the first installer goes on", first.poll() is None and driver.main_window_open())
    shot = driver.wait_page(1, process=first, label="page1-first-installer")
    checks.true("the first wizard still shows its module page", shot is not None)
    driver.click("btn_close")
    box = driver.wait_message_box(process=first)
    checks.equal("closing before the end asks", box.kind, "question")
    driver.answer(box, "exit")
    first.wait(timeout=60)
    checks.equal("退出 ends the installer with code 0", first.returncode, 0)


def case_double_click(run):
    """A real double click on 立刻安装 starts one install: one download of each package, one report."""
    run.serve(rate="200k")  # the install page stays up while the second click arrives
    driver, checks = run.driver, run.checks
    process = run.start_installer()
    driver.wait_main_window(process=process)
    driver.wait_page(1, process=process, timeout=180)
    driver.click("btn_next_to_choose_res_directory")
    driver.wait_page(2, process=process)
    x, y = driver.screen.rect("next1", driver.origin).centre()
    log("double click next1 at %d,%d" % (x, y))
    run.world.display.run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.3)  # the window sees the pointer arrive (hover) before the presses
    run.world.display.run("xdotool", "click", "--repeat", "2", "--delay", "100", "1")
    run.finish_install(process)
    reports = run.wait_for_reports(count=2, timeout=20)  # a second install would report again
    checks.equal("one install report", len(reports), 1)
    packages = [r[1] for r in run.server.access_log() if r[0] == "GET" and r[1].endswith(".7z")]
    checks.equal("each package fetched once", sorted(packages), sorted(set(packages)))
    check_installed_components(checks, run.product, run.unix(run.world.default_install_folder), ["WallPaper"])
    driver.click("btn_close")
    process.wait(timeout=60)
    checks.equal("the installer ends with code 0", process.returncode, 0)


CASES = {"fresh": case_fresh, "upgrade": case_upgrade, "legacy": case_legacy, "resume": case_resume,
         "offline": case_offline, "second-start": case_second_start, "double-click": case_double_click}


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--binary", required=True, help="the build folder with the sample programs")
    parser.add_argument("--installer", required=True, help="installer.exe built for --base-port")
    parser.add_argument("--offline-installer", help="installer.exe carrying the sample product")
    parser.add_argument("--offline-product", help="the product folder packed into it")
    parser.add_argument("--offline-base-url", help="the base URL of that product's manifest")
    parser.add_argument("--work", required=True, help="folder for this run (emptied first)")
    parser.add_argument("--base-port", type=int, default=18390,
                        help="port of the installer's built-in base URL; the statistics port is the next")
    parser.add_argument("--about-url", required=True, help="the build's UrlInfoAbout text")
    parser.add_argument("--display", help="an X display to use instead of a private Xvfb")
    return parser.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    run = Run(args)
    log("== end-to-end case %s: %s" % (args.case, CASES[args.case].__doc__))
    try:
        run.start()
        CASES[args.case](run)
    except Exception as error:  # a wizard that did not do what the run expected, or a set-up failure
        run.checks.true("the run completed", False, "%s: %s" % (type(error).__name__, error))
        traceback.print_exc()
    finally:
        run.stop()
    log("screenshots: %s" % ", ".join(run.driver.shots if run.driver else []))
    passed = run.checks.summary()
    if passed:
        run.world.discard_prefix()  # some 700 MB each; a failed run keeps its prefix to look into
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
