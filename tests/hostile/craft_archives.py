#!/usr/bin/env python3
"""Writes OUT/<case>.<zip|7z|cab> for every hostile item name (see make_crafted_archives.sh).

The names are those of hostile_names.txt: one "case<TAB>name" per line, the name with
backslashes as they are stored. Placeholders are made of "P" characters.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

OUT = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
WINE = os.environ.get("NIVORA_WINE64", "")


def cases():
    with open(os.path.join(HERE, "hostile_names.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                case, name = line.split("\t")
                yield case, name


def fail(message):
    sys.exit(f"craft_archives.py: {message}")


def make_zip(case, name):
    for host, suffix in ((0, "_dos"), (3, "_unix")):
        with zipfile.ZipFile(os.path.join(OUT, f"{case}{suffix}.zip"), "w") as z:
            z.writestr("ok.txt", "ok\n")
            item = zipfile.ZipInfo(name)
            item.create_system = host
            z.writestr(item, "escaped\n")


def placeholder_folder(name, work):
    """A folder holding ok.txt and a placeholder file whose name is as long as name."""
    folder = tempfile.mkdtemp(dir=work)
    with open(os.path.join(folder, "ok.txt"), "w") as f:
        f.write("ok\n")
    placeholder = "P" * len(name)
    with open(os.path.join(folder, placeholder), "w") as f:
        f.write("escaped\n")
    return folder, placeholder


def fix_7z_crcs(data):
    offset, size = struct.unpack_from("<QQ", data, 12)
    header = bytes(data[32 + offset:32 + offset + size])
    struct.pack_into("<I", data, 28, zlib.crc32(header))
    struct.pack_into("<I", data, 8, zlib.crc32(bytes(data[12:32])))


def replace_once(data, old, new, what):
    if data.count(old) != 1:
        fail(f"{what}: placeholder found {data.count(old)} times")
    at = data.index(old)
    data[at:at + len(old)] = new


def make_7z(case, name, work):
    folder, placeholder = placeholder_folder(name, work)
    path = os.path.join(OUT, f"{case}.7z")
    subprocess.run(["7zz", "a", "-bd", "-bso0", "-bsp0", "-m0=Copy", "-mhc=off", path,
                    "ok.txt", placeholder], cwd=folder, check=True)
    data = bytearray(open(path, "rb").read())
    replace_once(data, placeholder.encode("utf-16-le"), name.encode("utf-16-le"), path)
    fix_7z_crcs(data)
    open(path, "wb").write(data)


def make_cab(case, name, work):
    if not name.isascii():
        return
    folder, placeholder = placeholder_folder(name, work)
    path = os.path.join(OUT, f"{case}.cab")
    subprocess.run([WINE, "cabarc.exe", "N", "Z:" + path.replace("/", "\\"), "ok.txt", placeholder],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    data = bytearray(open(path, "rb").read())
    replace_once(data, placeholder.encode() + b"\0", name.encode() + b"\0", path)
    open(path, "wb").write(data)


def listed_names(path):
    listing = subprocess.run(["7zz", "l", "-slt", "-bd", path], capture_output=True, check=False)
    return [line[7:] for line in listing.stdout.decode("utf-8", "replace").splitlines()
            if line.startswith("Path = ")]


def main():
    with tempfile.TemporaryDirectory() as work:
        for case, name in cases():
            make_zip(case, name)
            make_7z(case, name, work)
            make_cab(case, name, work)
    # The 7z and cab names went in as bytes: the Linux 7-Zip must read them back.
    for case, name in cases():
        for ext in ("7z", "cab"):
            path = os.path.join(OUT, f"{case}.{ext}")
            if os.path.exists(path) and len(listed_names(path)) != 3:  # archive, ok.txt, item
                fail(f"{path} does not list its two items: {listed_names(path)}")


main()
