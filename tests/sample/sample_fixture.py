"""What the Linux-side checks of the sample product share: the folders ctest hands over,
scratch folders, free loopback ports and runs of the project's tools."""

import json
import os
import shutil
import subprocess
import sys
import urllib.parse

SOURCE = os.environ["NIVORA_SOURCE_DIR"]
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from loopback_ports import free_port_pair  # noqa: E402,F401  (shared with tests/e2e)
BINARY = os.environ["NIVORA_BINARY_DIR"]
SAMPLE_PRODUCT = os.environ["NIVORA_SAMPLE_PRODUCT_DIR"]  # the build's generated folder
SAMPLE_BASE_URL = os.environ["NIVORA_SAMPLE_BASE_URL"]  # its manifest's base URL
SAMPLE_BIN = os.environ["NIVORA_SAMPLE_BIN"]  # Portal.exe and Refresher.exe
SEVENZIP = os.environ.get("NIVORA_7ZZ", "7zz")

MANIFEST = "widgets_config.nivo"
MAKE_SAMPLE = os.path.join(SOURCE, "tools", "sample", "make_sample.py")
DESCRIPTION = os.path.join(SOURCE, "samples", "product", "product.json")
CONTENT = os.path.join(SOURCE, "samples", "product", "content")
SERVE = os.path.join(SOURCE, "tools", "server", "serve-sample.sh")
PACK = os.path.join(SOURCE, "tools", "offline", "pack_product.py")
PE_RESOURCE = os.path.join(SOURCE, "tools", "offline", "pe_resource.py")


def scratch_folder(name):
    """An empty folder under the build tree that nginx workers (user nobody) can read."""
    folder = os.path.join(BINARY, "sample", "test-scratch", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for path in (folder, os.path.dirname(folder)):
        os.chmod(path, 0o755)
    return folder


def run(args, **kwargs):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True, **kwargs)


def make_sample(www, base_url, description=None):
    """Generates the sample for another base URL: from this build folder with the sample's
    own sources, or from the given description with the built programs named one by one."""
    if description is None:
        sources = ["--build-dir", BINARY]
    else:
        sources = ["--description", description, "--content", CONTENT,
                   "--program", "Portal.exe=" + os.path.join(SAMPLE_BIN, "Portal.exe"),
                   "--program", "Refresher.exe=" + os.path.join(SAMPLE_BIN, "Refresher.exe")]
    return run(["python3", MAKE_SAMPLE] + sources + ["--base-url", base_url, "--www", www,
                                                     "--sevenzip", SEVENZIP])


def read_manifest(folder):
    with open(os.path.join(folder, MANIFEST), "rb") as f:
        return json.loads(f.read().decode("utf-8"))


def manifest_size(value):
    """A size as the manifest must write it: a number below 2 GiB, text from there on (the
    installer reads larger numbers as 0)."""
    if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < 1 << 31:
        return value
    if isinstance(value, str) and value.isdigit() and int(value) >= 1 << 31:
        return int(value)
    raise AssertionError("not a manifest size: %r" % (value,))


def url_keys_of(element):
    """The keys of an element that hold addresses of served files, with their values."""
    keys = ["downLoadUrl", "smallEnableImgUrl", "introduceVideoUrl", "configUrl",
            "resourceUrl", "browserUrl", "launchUrl", "defaultPaperUrl"]
    return [(k, element[k]) for k in keys if element.get(k)]


def local_path(product_folder, base_url, url):
    """The file behind an address below the base URL."""
    if not url.startswith(base_url):
        raise AssertionError("%s is not below %s" % (url, base_url))
    relative = urllib.parse.unquote(url[len(base_url):])
    return os.path.join(product_folder, *relative.split("/"))


def listing(archive):
    """[(path, size, is_folder, method)] of an archive, as 7zz lists it."""
    text = run([SEVENZIP, "l", "-slt", "-ba", archive], check=True).stdout
    entries, entry = [], {}
    for line in text.splitlines() + [""]:
        if " = " in line:
            key, _, value = line.partition(" = ")
            entry[key] = value
        elif entry.get("Path") is not None:
            entries.append((entry["Path"].replace("\\", "/"), int(entry.get("Size") or 0),
                            entry.get("Attributes", "").startswith("D"), entry.get("Method", "")))
            entry = {}
    return entries
