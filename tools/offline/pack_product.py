#!/usr/bin/env python3
"""Packs a product folder into the package an offline installer embeds.

    pack_product.py <product-folder> <package.7z> [--sevenzip 7zz]

The product folder holds "widgets_config.nivo" and the files its addresses name, either
under the addresses' paths (the folder the manifest's base URL points at, as
tools/sample/make_sample.py writes it) or directly by file name. The package is a 7z
archive with the manifest, byte for byte, and every file the installer reads from the
manifest, each at the top level under the last segment of its address -- the name the
installer looks for when it runs from the package. Files are stored, not compressed
again: the component packages inside are compressed already.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

MANIFEST_NAME = "widgets_config.nivo"
# Fixed time stamp of packed files, so that the same product gives the same package.
PACKED_FILE_TIME = 1704067200  # 2024-01-01 00:00:00 UTC
# The installer takes a smaller resource for the one-byte placeholder of an online build.
MINIMUM_PACKAGE_BYTES = 10240
EVERY_ELEMENT_KEYS = ("downLoadUrl", "smallEnableImgUrl", "introduceVideoUrl", "configUrl")
# Keys the installer reads only from the element with this appPath.
SPECIAL_KEYS = {"Main": ("resourceUrl", "browserUrl", "launchUrl"), "WallPaper": ("defaultPaperUrl",)}
FORBIDDEN_NAME_CHARACTERS = set('\\:*?"<>|') | {chr(c) for c in range(32)}


class PackError(Exception):
    pass


def named_addresses(manifest):
    """Every non-empty address the installer reads, as (appPath, key, address)."""
    if not isinstance(manifest, list):
        raise PackError("the manifest's root is not an array")
    found = []
    for element in manifest:
        if not isinstance(element, dict):
            continue
        app_path = element.get("appPath", "")
        for key in EVERY_ELEMENT_KEYS + SPECIAL_KEYS.get(app_path, ()):
            value = element.get(key, "")
            if isinstance(value, str) and value:
                found.append((app_path, key, value))
    return found


def archive_name(address):
    """The installer's name for the file: the text after the address's last "/"."""
    parts = urllib.parse.urlsplit(address)
    if parts.query or parts.fragment:
        raise PackError("address with a query or fragment cannot name a file: %s" % address)
    name = address.rsplit("/", 1)[-1]
    if not name or name in (".", "..") or set(name) & FORBIDDEN_NAME_CHARACTERS:
        raise PackError("address does not end in a usable file name: %s" % address)
    return name


def local_file(folder, address):
    """The file for an address: the longest tail of its path that exists in the folder."""
    segments = [s for s in urllib.parse.unquote(urllib.parse.urlsplit(address).path).split("/") if s]
    if any(s in (".", "..") for s in segments):
        raise PackError("address leaves its folder: %s" % address)
    root = os.path.realpath(folder)
    for start in range(len(segments)):
        candidate = os.path.realpath(os.path.join(root, *segments[start:]))
        if candidate.startswith(root + os.sep) and os.path.isfile(candidate):
            return candidate
    raise PackError("no file in %s for %s" % (folder, address))


def package_contents(folder):
    """{name in the package: file}; the manifest included."""
    manifest_path = os.path.join(folder, MANIFEST_NAME)
    with open(manifest_path, "rb") as f:
        manifest = json.loads(f.read().decode("utf-8"))
    contents = {MANIFEST_NAME: os.path.realpath(manifest_path)}
    for app_path, key, address in named_addresses(manifest):
        name = archive_name(address)
        path = local_file(folder, address)
        if contents.get(name, path) != path:
            raise PackError("%s (%s of %s) and %s would share the name %s in the package"
                            % (path, key, app_path, contents[name], name))
        contents[name] = path
    return contents


def listed_names(sevenzip, package):
    listing = subprocess.run([sevenzip, "l", "-slt", "-ba", package], check=True,
                             stdout=subprocess.PIPE, universal_newlines=True).stdout
    return sorted(line[len("Path = "):] for line in listing.splitlines() if line.startswith("Path = "))


def pack(folder, package, sevenzip):
    contents = package_contents(folder)
    package = os.path.abspath(package)
    if os.path.exists(package):
        os.remove(package)
    os.makedirs(os.path.dirname(package), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="nivora-offline-") as staging:
        for name, path in contents.items():
            shutil.copyfile(path, os.path.join(staging, name))
            os.utime(os.path.join(staging, name), (PACKED_FILE_TIME, PACKED_FILE_TIME))
        subprocess.run([sevenzip, "a", "-t7z", "-mx=0", "-bd", "-bso0", "-bsp0", package, "--"]
                       + sorted(contents), cwd=staging, check=True)
    if listed_names(sevenzip, package) != sorted(contents):
        raise PackError("%s does not list the files packed" % package)
    size = os.path.getsize(package)
    if size < MINIMUM_PACKAGE_BYTES:
        raise PackError("%s has %d bytes; an embedded package needs at least %d, or the installer "
                        "runs online" % (package, size, MINIMUM_PACKAGE_BYTES))
    return contents, size


def main(argv):
    parser = argparse.ArgumentParser(description="Packs a product folder for an offline installer")
    parser.add_argument("product_folder")
    parser.add_argument("package")
    parser.add_argument("--sevenzip", default="7zz")
    args = parser.parse_args(argv)
    try:
        contents, size = pack(args.product_folder, args.package, args.sevenzip)
    except (PackError, OSError, ValueError, subprocess.CalledProcessError) as error:
        print("pack_product.py: %s" % error, file=sys.stderr)
        return 1
    print("%s: %d files, %d bytes" % (args.package, len(contents), size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
