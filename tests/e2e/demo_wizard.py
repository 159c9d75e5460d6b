#!/usr/bin/env python3
"""The demo's wizard run (README command 1, called by tools/run-demo.sh).

    demo_wizard.py --source DIR --installer EXE --server-state DIR --work DIR [--auto]

Runs the installer in a fresh Wine prefix below --work. With a reachable display (DISPLAY)
the wizard shows there and you click it yourself (--auto clicks for you); without one it runs
on a private Xvfb and is clicked through with xdotool. Every page shown is saved as a
screenshot. Afterwards it prints where the product landed, the registry records the
installer wrote, the report the collector received and the product's start record.
"""

import argparse
import json
import os
import shutil
import sys
import time

from e2e_world import PRODUCT_KEY, RUN_KEY, UNINSTALL_KEY, World
from product_checks import files_below
from shell_link import read_shell_link
from wizard_driver import WizardDriver, WizardError


def log(text):
    print(text, flush=True)


def click_through(driver, process):
    """The typical run: defaults everywhere, install, wait for the report, 立即体验."""
    driver.wait_main_window(process=process)
    driver.save_window_shot(driver.capture(), "page0-start")
    driver.wait_page(1, process=process, timeout=180)
    driver.click("btn_next_to_choose_res_directory")
    driver.wait_page(2, process=process)
    driver.click("next1")
    if driver.wait_pages((3, 4), process=process)[0] == 3:
        driver.wait_page(4, process=process, timeout=600)


def wait_for_report(state, timeout=30):
    path = os.path.join(state, "reports.jsonl")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return
        time.sleep(0.5)


def show_folder(world, title, windows_path):
    if not windows_path:
        return
    folder = world.wine.unix_path(windows_path)
    log("%s: %s" % (title, windows_path))
    if not os.path.isdir(folder):
        log("    (missing)")
        return
    for name in files_below(folder):
        log("    %-48s %9d bytes" % (name, os.path.getsize(os.path.join(folder, name))))


def show_results(world, state):
    entry = world.registry(UNINSTALL_KEY) or {}
    install_dir = entry.get("InstallLocation", "").rstrip("\\")
    resource_dir = entry.get("ResLocation", "").rstrip("\\")
    log("\n== where the product landed")
    show_folder(world, "install folder", install_dir)
    show_folder(world, "resource folder", resource_dir)
    show_folder(world, "data folder", world.data_folder)
    link = world.desktop_link
    if os.path.exists(link):
        target = read_shell_link(link)["target"]
        log("desktop shortcut: %s\\Desktop\\nivora.lnk -> %s" % (world.user_windows_folder, target))
    else:
        log("desktop shortcut: (none)")

    log("\n== registry records (32-bit view)")
    for key in (UNINSTALL_KEY, PRODUCT_KEY, RUN_KEY):
        values = world.registry(key)
        log("%s%s" % (key, "" if values is not None else "  (missing)"))
        for name, value in sorted((values or {}).items()):
            log("    %-16s %s" % (name or "(default)", value))

    log("\n== install report received by the collector (%s)" % os.path.join(state, "reports.jsonl"))
    path = os.path.join(state, "reports.jsonl")
    reports = [json.loads(line) for line in open(path, encoding="utf-8")] if os.path.exists(path) else []
    if not reports:
        log("    (none)")
    for report in reports:
        log("%s %s  Content-Type: %s" % (report["method"], report["path"], report["headers"].get("Content-Type")))
        log(report["body"].rstrip("\n"))

    started = os.path.join(world.wine.unix_path(install_dir), "portal-started.log") if install_dir else ""
    log("\n== product start record (%s)" % (started or "-"))
    if started and os.path.exists(started):
        for line in open(started, encoding="utf-8"):
            log("    " + line.strip())
    else:
        log("    (the product was not started)")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", required=True)
    parser.add_argument("--installer", required=True)
    parser.add_argument("--server-state", required=True, help="state folder of tools/server/serve-sample.sh")
    parser.add_argument("--work", required=True)
    parser.add_argument("--auto", action="store_true", help="click through even on your own display")
    args = parser.parse_args(argv)

    shots = os.path.join(args.work, "screenshots")
    shutil.rmtree(shots, ignore_errors=True)
    world = World(args.work, log, display_name=os.environ.get("DISPLAY"))
    driver, code = None, 0
    try:
        world.start()
        interactive = not world.display.private and not args.auto
        driver = WizardDriver(world.display, args.source, shots_dir=shots, log=log)
        path = world.put_program(args.installer, "C:\\installer")
        process = world.start_program(path)
        if interactive:
            log("the wizard is on your display %s: click it through; it ends with 立即体验" % world.display.name)
            driver.wait_main_window(process=process)
            driver.save_window_shot(driver.capture(), "page0-start")
            driver.record_pages(process, shown=[0])
        else:
            click_through(driver, process)
            wait_for_report(args.server_state)
            driver.click("btn_finished")
            process.wait(timeout=60)
            time.sleep(4)  # the product writes its start record
        show_results(world, args.server_state)
    except WizardError as error:
        log("\nthe wizard did not go as expected: %s" % error)
        code = 1
    finally:
        world.stop()
    log("\n== screenshots")
    for shot in driver.shots if driver else []:
        log("    " + shot)
    return code

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
