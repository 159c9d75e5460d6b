"""What a finished installation must hold, derived from the served product itself: its
manifest, its packages unpacked with 7zz, its extra files. Every check records its outcome;
a run fails when any of them failed."""

import json
import os
import subprocess
import urllib.parse


class Checks:
    """Collects the outcome of every check, prints each, and tells at the end."""

    def __init__(self, log=print):
        self.log = log
        self.failed = []
        self.passed = 0

    def true(self, what, condition, detail=""):
        if condition:
            self.passed += 1
            self.log("  ok    %s" % what)
        else:
            self.failed.append(what)
            self.log("  FAIL  %s%s" % (what, (": " + detail) if detail else ""))
        return bool(condition)

    def equal(self, what, actual, expected):
        return self.true(what, actual == expected, "got %r, expected %r" % (actual, expected))

    def summary(self):
        self.log("%d passed, %d failed" % (self.passed, len(self.failed)))
        for what in self.failed:
            self.log("  failed: %s" % what)
        return not self.failed


class Product:
    """The sample product as a server folder holds it: manifest and files by address."""

    def __init__(self, product_dir, base_url, work_dir, sevenzip="7zz"):
        self.dir = product_dir
        self.base_url = base_url
        self.work = work_dir
        self.sevenzip = sevenzip
        with open(os.path.join(product_dir, "widgets_config.nivo"), "rb") as f:
            self.manifest_bytes = f.read()
        self.manifest = json.loads(self.manifest_bytes.decode("utf-8"))
        self.main = next(e for e in self.manifest if e.get("appPath") == "Main")
        self.version = self.main.get("widgetver", "")

    def file_of(self, url):
        if not url.startswith(self.base_url):
            raise ValueError("%s is not below %s" % (url, self.base_url))
        return os.path.join(self.dir, *urllib.parse.unquote(url[len(self.base_url):]).split("/"))

    def package_url(self, app_path):
        """The package address of a component ("Browser" and "Launch" come from Main's keys)."""
        if app_path == "Browser":
            return self.main["browserUrl"]
        if app_path == "Launch":
            return self.main["launchUrl"]
        return next(e["downLoadUrl"] for e in self.manifest if e.get("appPath") == app_path)

    def optional_components(self):
        return [e["appPath"] for e in self.manifest if e.get("appPath") not in ("Main",)]

    def unpacked(self, url):
        """Folder holding the content of the package at url, unpacked by 7zz."""
        name = url.rsplit("/", 1)[-1]
        folder = os.path.join(self.work, "unpacked", name)
        if not os.path.isdir(folder):
            os.makedirs(folder)
            subprocess.run([self.sevenzip, "x", "-y", "-o" + folder, self.file_of(url)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, check=True)
        return folder

    def served_bytes(self, url):
        with open(self.file_of(url), "rb") as f:
            return f.read()


def files_below(folder):
    """Relative paths of every file below folder."""
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


def _same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def check_unpacked(checks, what, content, target):
    """Every file of the unpacked content is in target with the same bytes."""
    names = files_below(content)
    missing = [n for n in names if not os.path.isfile(os.path.join(target, n))]
    differing = [n for n in names if n not in missing and not _same_bytes(os.path.join(content, n),
                                                                          os.path.join(target, n))]
    checks.true("%s: %d files present" % (what, len(names)), names and not missing, "missing %s" % missing)
    checks.true("%s: files byte-identical to the package" % what, not differing, "differing %s" % differing)


def check_absent(checks, what, content, target, keep=()):
    """No file of the content is in target (except names also brought by another package)."""
    present = [n for n in files_below(content) if n not in keep and os.path.exists(os.path.join(target, n))]
    checks.true(what, not present, "present: %s" % present)


def check_installed_components(checks, product, install_dir, selected):
    """The packages of the selected components are unpacked into install_dir; the others not."""
    installed_files = set()
    for app_path in ["Browser", "Launch", "Main"] + [c for c in selected if c not in ("Browser", "Launch", "Main")]:
        content = product.unpacked(product.package_url(app_path))
        installed_files.update(files_below(content))
        check_unpacked(checks, "component %s in the install folder" % app_path, content, install_dir)
    for app_path in product.optional_components():
        if app_path not in selected:
            check_absent(checks, "component %s (not selected) not installed" % app_path,
                         product.unpacked(product.package_url(app_path)), install_dir, keep=installed_files)


def check_data_folder(checks, product, data_dir, selected, main_resources=True):
    path = os.path.join(data_dir, "widgets_config.nivo")
    checks.true("widgets_config.nivo in the data folder is byte-identical to the manifest",
                os.path.isfile(path) and open(path, "rb").read() == product.manifest_bytes)
    checks.true("the data folder has its subfolder Data", os.path.isdir(os.path.join(data_dir, "Data")))
    for element in product.manifest:
        url = element.get("configUrl")
        if not url:
            continue
        name = url.rsplit("/", 1)[-1]
        target = os.path.join(data_dir, name)
        if element["appPath"] in selected or element["appPath"] == "Main":
            checks.true("configUrl file %s (%s) in the data folder, as served" % (name, element["appPath"]),
                        os.path.isfile(target) and open(target, "rb").read() == product.served_bytes(url))
        else:
            checks.true("configUrl file %s of unselected %s not fetched" % (name, element["appPath"]),
                        not os.path.exists(target))
    if main_resources and product.main.get("resourceUrl"):
        check_unpacked(checks, "Main's resource package in the data folder",
                       product.unpacked(product.main["resourceUrl"]), data_dir)


def default_paper_content(product):
    element = next(e for e in product.manifest if e.get("appPath") == "WallPaper")
    return product.unpacked(element["defaultPaperUrl"])


def expected_report(device_number, install_type):
    """The install report's body: JsonCpp's styled text of three members."""
    return '{\n\t"deviceNumber" : "%s",\n\t"installType" : %d,\n\t"moduleId" : 0\n}\n' % (device_number, install_type)


def check_report(checks, reports, device_number, install_type):
    checks.equal("one install report received", len(reports), 1)
    if not reports:
        return
    report = reports[0]
    checks.equal("report: POST to /statistical/put/nivoraInstall", (report["method"], report["path"]),
                 ("POST", "/statistical/put/nivoraInstall"))
    content_type = {k.lower(): v for k, v in report["headers"].items()}.get("content-type")
    checks.equal("report: Content-Type", content_type, "application/json")
    checks.equal("report: body", report["body"], expected_report(device_number, install_type))

