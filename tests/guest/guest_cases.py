#!/usr/bin/env python3
"""The end-to-end cases run inside the emulated machine (tools/guest): the real installer.exe
under Wine, clicked through by the end-to-end driver of tests/e2e, checked by its checks.

    guest_cases.py --source DIR --binary DIR --installer EXE --work DIR --out DIR
                   --prefix-seed DIR [--large-www DIR] [--bench-installer NAME=EXE ...] CASE...

  fresh     the end-to-end fresh install (every page, files, registry, shortcut, report, start)
  resume    the server dies mid-download; the retry resumes (the end-to-end resume case)
  large     a WallPaper package holding a 2.5 GiB file, checked byte for byte
  bench     the whole install (start to the complete page) of each --bench-installer, timed

NIVORA_GUEST_TIME_SCALE (default 10) stretches every wait of the driver: the emulated machine
runs many times slower than the machine those waits were chosen on. Each case leaves its
screenshots and logs in OUT/<case>/ and a line "CASE <name>: PASS|FAIL" on the output.
"""

import time

# Before anything reads the clock: every deadline the driver computes from time.monotonic()
# (and every subprocess time-out) stretches by the factor, sleeps between looks stay short.
_SCALE = float(__import__("os").environ.get("NIVORA_GUEST_TIME_SCALE", "10"))
_real_monotonic = time.monotonic
time.monotonic = lambda: _real_monotonic() / _SCALE

import argparse  # noqa: E402
import glob  # noqa: E402
import json  # noqa: E402
import os  # noqa: E402
import shutil  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import traceback  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)

import e2e_cases  # noqa: E402
import wine_session  # noqa: E402
from install_server import InstallServer  # noqa: E402
from large_content import SIZE as LARGE_SIZE, write_large  # noqa: E402
from product_checks import Product, check_report  # noqa: E402

BASE_PORT = 18390
ABOUT_URL = "www.nivora.example"
LARGE_FILE = "WallPaper\\large.bin"


def log(text):
    print(text, flush=True)


def use_seeded_prefixes(seed):
    """Wine sessions start from a copy of the prefix the image booted once (wineboot takes
    minutes in the emulated machine) and keep Wine's error channel in their logs."""
    plain_init = wine_session.WineSession.__init__

    def init(self, *args, **kwargs):
        plain_init(self, *args, **kwargs)
        self.env["WINEDEBUG"] = "fixme-all"

    def start(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.home)
        # Hard links for the 1.3 GB of DLLs and fonts, which nothing writes to; the registry
        # files are copied (the wineserver writes them).
        subprocess.run(["cp", "-al", seed, self.prefix], check=True)
        for name in ("system.reg", "user.reg", "userdef.reg"):
            os.remove(os.path.join(self.prefix, name))
            shutil.copyfile(os.path.join(seed, name), os.path.join(self.prefix, name))
        # The user folders (Documents, Desktop, ...) link to the home of the seed's boot, as
        # wineboot links them to $HOME: each session's go to its own home.
        users = os.path.join(self.prefix, "drive_c", "users")
        for user in os.listdir(users):
            for name in os.listdir(os.path.join(users, user)):
                path = os.path.join(users, user, name)
                if os.path.islink(path) and not os.readlink(path).startswith(seed):
                    os.remove(path)
                    os.symlink(self.home, path)
        # A crash prints its backtrace into the program's log instead of opening a dialog.
        with open(os.path.join(self.prefix, "user.reg"), "a") as f:
            f.write('\n[Software\\\\Wine\\\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n')
        subprocess.Popen(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)

    wine_session.WineSession.__init__ = init
    wine_session.WineSession.start = start


def serve_prepared(run, www):
    """A product generated beforehand for the installer's built-in base URL."""
    base_url = "http://127.0.0.1:%d/install/" % BASE_PORT
    run.product = Product(os.path.join(www, "install"), base_url, run.work)
    run.server = InstallServer(run.args.source, www, BASE_PORT, os.path.join(run.work, "server"),
                               collector_port=BASE_PORT + 1)
    run.server.start()
    log("install server %s (prepared product)" % base_url)


def case_large(run):
    """A 2.5 GiB file in the WallPaper package: unpacked byte for byte past the 2 GiB mark."""
    serve_prepared(run, run.args.large_www)
    driver, checks, world = run.driver, run.checks, run.world
    process = run.start_installer()
    driver.wait_main_window(process=process)
    driver.wait_page(1, process=process)
    run.walk_to_install(process)
    run.finish_install(process, timeout=900)
    install_dir = world.default_install_folder
    installed = run.unix(install_dir + "\\" + LARGE_FILE)
    checks.true("the large file is installed", os.path.isfile(installed))
    if os.path.isfile(installed):
        checks.equal("the large file's size", os.path.getsize(installed), LARGE_SIZE)
        expected = os.path.join(run.work, "large-expected.bin")
        write_large(expected)
        same = subprocess.run(["cmp", expected, installed], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        checks.true("the large file is byte-identical to the packed one", same.returncode == 0,
                    same.stdout.decode(errors="replace").strip())
        os.remove(expected)
        os.remove(installed)  # room on the guest's disk for the cases after this one
    run.check_registration(install_dir, world.default_resource_folder)
    check_report(checks, run.wait_for_reports(), world.machine_guid(), 0)
    driver.click("btn_close")
    process.wait(timeout=60)


def case_bench(run):
    """Each --bench-installer's whole install, from its start to the complete page shown."""
    results = []
    work = run.work
    for index, (name, exe) in enumerate(run.args.bench_installer):
        run.work = os.path.join(work, "%d-%s" % (index + 1, name))
        if run.server is not None:
            run.server.stop()
        run.world.stop()
        run.world.start()
        run.dates = []
        run.serve(fixed_port=True)
        started = time.perf_counter()
        process = run.start_installer(exe)
        run.driver.wait_main_window(process=process)
        run.driver.wait_page(1, process=process)
        run.walk_to_install(process)
        run.finish_install(process)
        seconds = time.perf_counter() - started
        results.append([name, round(seconds, 1)])
        log("BENCH %s whole install %.1f s" % (name, seconds))
        check_report(run.checks, run.wait_for_reports(), run.world.machine_guid(), 0)
        run.driver.click("btn_close")
        process.wait(timeout=60)
    run.work = work
    with open(os.path.join(work, "bench.json"), "w") as f:
        json.dump(results, f)


CASES = {"fresh": e2e_cases.CASES["fresh"], "resume": e2e_cases.CASES["resume"], "large": case_large,
         "bench": case_bench}


def run_case(name, args):
    case_args = argparse.Namespace(source=args.source, binary=args.binary, installer=args.installer,
                                   work=os.path.join(args.work, name), base_port=BASE_PORT,
                                   about_url=ABOUT_URL, display=None, large_www=args.large_www,
                                   bench_installer=args.bench_installer)
    run = e2e_cases.Run(case_args)
    log("== guest case %s: %s" % (name, CASES[name].__doc__))
    started = time.perf_counter()
    try:
        run.start()
        CASES[name](run)
    except Exception as error:  # the wizard did not do what the case expected, or set-up failed
        run.checks.true("the run completed", False, "%s: %s" % (type(error).__name__, error))
        traceback.print_exc()
    finally:
        try:
            run.stop()
        except Exception:
            traceback.print_exc()
    passed = run.checks.summary()
    keep(run, os.path.join(args.out, name))
    log("CASE %s: %s (%.0f s)" % (name, "PASS" if passed else "FAIL", time.perf_counter() - started))
    run.world.discard_prefix()
    return passed


def keep(run, out):
    """Screenshots, Wine's and the servers' logs, and results of a case, for the host."""
    os.makedirs(out, exist_ok=True)
    for pattern in ("screenshots/*.png", "world/*.log", "server/*.log", "server/*.jsonl", "*.json"):
        for path in glob.glob(os.path.join(run.work, pattern)):
            target = os.path.join(out, os.path.relpath(path, run.work))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(path, target)


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cases", nargs="+", choices=sorted(CASES))
    parser.add_argument("--source", required=True)
    parser.add_argument("--binary", required=True, help="folder whose sample/bin has the sample programs")
    parser.add_argument("--installer", required=True, help="installer.exe built for port %d" % BASE_PORT)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--prefix-seed", required=True, help="a booted Wine prefix to copy")
    parser.add_argument("--large-www", help="server folder of the large product (make_large_product.py)")
    parser.add_argument("--bench-installer", action="append", default=[], type=lambda s: tuple(s.split("=", 1)),
                        metavar="NAME=EXE")
    return parser.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    use_seeded_prefixes(args.prefix_seed)
    results = [run_case(name, args) for name in args.cases]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
