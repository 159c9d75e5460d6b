#!/usr/bin/env python3
"""Generates the install-server folder of the sample product.

Reads the product description (samples/product/product.json), builds every file it
names -- 7z packages made with 7zz from the built programs and the content files,
component icons, extra files -- and writes the installation manifest
"widgets_config.nivo" whose addresses start with the given base URL. The files land
in <www>/<path of the base URL>, so serving <www> at the base URL's host serves the
product. Standard library only, plus 7zz.

The build runs it (target sample_product). To serve the sample at another address,
for example on a free port in a test, generate it again from a build folder:

    make_sample.py --build-dir build/x86_64-w64-mingw32 --base-url http://127.0.0.1:PORT/install/ --www DIR
"""

import argparse
import collections
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

MANIFEST_NAME = "widgets_config.nivo"
SAMPLE_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "product")
BUILT_PROGRAMS = ("Portal.exe", "Refresher.exe")
# Fixed time stamp of packed files, so that equal inputs give equal packages.
PACKED_FILE_TIME = 1704067200  # 2024-01-01 00:00:00 UTC

# Keys every element carries, in the order the installer reads them.
COMMON_TEXT_KEYS = ("secondAppName", "thirdAppName")
URL_KEYS = ("downLoadUrl", "smallEnableImgUrl", "introduceVideoUrl", "configUrl")


class SampleError(Exception):
    pass


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--description", default=os.path.join(SAMPLE_SOURCES, "product.json"),
                        help="product description (JSON); default: the sample's")
    parser.add_argument("--content", default=os.path.join(SAMPLE_SOURCES, "content"),
                        help="folder of the content files; default: the sample's")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="a built program the description refers to as program:NAME")
    parser.add_argument("--build-dir", help="a build folder: its sample/bin gives the programs")
    parser.add_argument("--base-url", required=True, help="e.g. http://127.0.0.1:18080/install/")
    parser.add_argument("--www", required=True, help="root folder of the install server")
    parser.add_argument("--sevenzip", default="7zz", help="the 7zz program")
    return parser.parse_args(argv)


def checked_base_url(url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.netloc:
        raise SampleError("base URL must be http(s)://host[:port]/path/: %s" % url)
    if not parts.path.endswith("/") or parts.query or parts.fragment:
        raise SampleError("base URL must end with '/' and have no query: %s" % url)
    return url


def checked_relative(path):
    """A relative path of forward-slash segments that cannot leave its folder."""
    segments = path.split("/")
    if not path or path.startswith("/") or any(s in ("", ".", "..") for s in segments) or "\\" in path:
        raise SampleError("not a plain relative path: %r" % path)
    return path


def product_folder(www, base_url):
    url_path = urllib.parse.unquote(urllib.parse.urlsplit(base_url).path).strip("/")
    if not url_path:
        return os.path.abspath(www)
    return os.path.join(os.path.abspath(www), *checked_relative(url_path).split("/"))


def read_program_map(entries):
    programs = {}
    for entry in entries:
        name, separator, path = entry.partition("=")
        if not separator or not os.path.isfile(path):
            raise SampleError("--program wants NAME=PATH of an existing file: %r" % entry)
        programs[name] = path
    return programs


def source_bytes(source, content, programs):
    """The bytes of a packed file: program:NAME, content:PATH or wallpaper:WxH."""
    kind, _, value = source.partition(":")
    if kind == "program":
        if value not in programs:
            raise SampleError("program %r not given with --program" % value)
        with open(programs[value], "rb") as f:
            return f.read()
    if kind == "content":
        with open(os.path.join(content, *checked_relative(value).split("/")), "rb") as f:
            return f.read()
    if kind == "wallpaper":
        match = re.fullmatch(r"(\d+)x(\d+)", value)
        if not match:
            raise SampleError("wallpaper size must be WxH: %r" % value)
        return pictures.wallpaper_png(int(match.group(1)), int(match.group(2)))
    raise SampleError("unknown source %r" % source)


def stage_archive_files(entries, content, programs, staging):
    """Writes the archive's files into staging; returns the unpacked size in bytes."""
    unpacked = 0
    for inner, source in sorted(entries.items()):
        data = source_bytes(source, content, programs)
        target = os.path.join(staging, *checked_relative(inner).split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        unpacked += len(data)
    for folder, subfolders, files in os.walk(staging):
        for name in subfolders + files:
            os.utime(os.path.join(folder, name), (PACKED_FILE_TIME, PACKED_FILE_TIME))
    return unpacked


def listed_files(sevenzip, archive):
    """{path: size} of the files in an archive, as 7zz lists them."""
    listing = subprocess.run([sevenzip, "l", "-slt", "-ba", archive], check=True,
                             stdout=subprocess.PIPE, universal_newlines=True).stdout
    files, path, size, folder = {}, None, 0, False
    for line in listing.splitlines() + [""]:
        if line.startswith("Path = "):
            path = line[len("Path = "):].replace("\\", "/")
        elif line.startswith("Size = "):
            size = int(line[len("Size = "):] or 0)
        elif line.startswith("Attributes = "):
            folder = line[len("Attributes = "):].startswith("D")
        elif not line and path is not None:
            if not folder:
                files[path] = size
            path, size, folder = None, 0, False
    return files


def make_archive(recipe, content, programs, sevenzip, target):
    with tempfile.TemporaryDirectory(prefix="nivora-sample-") as staging:
        unpacked = stage_archive_files(recipe["archive"], content, programs, staging)
        top_level = sorted(os.listdir(staging))
        level = "-mx=%d" % recipe.get("level", 5)
        subprocess.run([sevenzip, "a", "-t7z", level, "-bd", "-bso0", "-bsp0",
                        os.path.abspath(target), "--"] + top_level, cwd=staging, check=True)
    expected = {inner: None for inner in recipe["archive"]}
    listed = listed_files(sevenzip, target)
    if sorted(listed) != sorted(expected) or sum(listed.values()) != unpacked:
        raise SampleError("%s does not list what was packed: %r" % (target, listed))
    return unpacked


def make_file(recipe, content, programs, sevenzip, target):
    """Builds one served file; returns its unpacked size for archives, else None."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if "archive" in recipe:
        return make_archive(recipe, content, programs, sevenzip, target)
    if "icon" in recipe:
        data = pictures.icon_png(recipe["icon"])
    elif "copy" in recipe:
        data = source_bytes("content:" + recipe["copy"], content, programs)
    else:
        raise SampleError("file without archive, icon or copy: %r" % recipe)
    with open(target, "wb") as f:
        f.write(data)
    return None


def md5_of(path):
    digest = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


class ServedFiles:
    """The built files by their path below the base URL."""

    def __init__(self, folder, base_url):
        self.folder, self.base_url = folder, base_url
        self.unpacked, self.used = {}, set()

    def url(self, relative):
        if not relative:
            return ""
        if relative not in self.unpacked:
            raise SampleError("the manifest names %r, which the description does not build" % relative)
        self.used.add(relative)
        return self.base_url + relative

    def unpacked_size(self, relative):
        size = self.unpacked.get(relative)
        if size is None:
            raise SampleError("%r is not an archive" % relative)
        return size

    def md5(self, relative):
        return md5_of(os.path.join(self.folder, *relative.split("/")))


def manifest_element(component, served):
    """One manifest element, keys in the order the installer reads them."""
    element = collections.OrderedDict()
    for key in ("id", "appPath", "widgetver", "name", "desc"):
        element[key] = component[key]
    package = component["downLoadUrl"]
    element["md5"] = served.md5(package)
    element["unzipSize"] = served.unpacked_size(package)
    for key in COMMON_TEXT_KEYS:
        element[key] = component.get(key, "")
    for key in URL_KEYS:
        element[key] = served.url(component.get(key, ""))
    if component["appPath"] == "Main":
        element["resourceUrl"] = served.url(component["resourceUrl"])
        for prefix in ("browser", "launch"):
            url = component[prefix + "Url"]
            element[prefix + "Ver"] = component[prefix + "Ver"]
            element[prefix + "UnzipSize"] = served.unpacked_size(url)
            element[prefix + "Url"] = served.url(url)
    if component["appPath"] == "WallPaper":
        element["defaultPaperUrl"] = served.url(component["defaultPaperUrl"])
        element["defaultPaperUnzipSize"] = served.unpacked_size(component["defaultPaperUrl"])
    return element


def generate(args):
    base_url = checked_base_url(args.base_url)
    with open(args.description, encoding="utf-8") as f:
        description = json.load(f)
    programs = read_program_map(args.program)
    if args.build_dir:
        for name in BUILT_PROGRAMS:
            programs.setdefault(name, os.path.join(args.build_dir, "sample", "bin", name))
            if not os.path.isfile(programs[name]):
                raise SampleError("%s is not built: %s" % (name, programs[name]))
    folder = product_folder(args.www, base_url)
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)

    served = ServedFiles(folder, base_url)
    for relative, recipe in sorted(description["files"].items()):
        target = os.path.join(folder, *checked_relative(relative).split("/"))
        served.unpacked[relative] = make_file(recipe, args.content, programs, args.sevenzip, target)

    manifest = [manifest_element(c, served) for c in description["components"]]
    unused = sorted(set(served.unpacked) - served.used)
    if unused:
        raise SampleError("built but named by no manifest entry: %s" % ", ".join(unused))
    text = json.dumps(manifest, ensure_ascii=False, indent=4) + "\n"
    with open(os.path.join(folder, MANIFEST_NAME), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return folder


def main(argv):
    try:
        folder = generate(parse_args(argv))
    except (SampleError, OSError, KeyError, ValueError, subprocess.CalledProcessError) as error:
        print("make_sample.py: %s" % error, file=sys.stderr)
        return 1
    print("sample product in %s" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
