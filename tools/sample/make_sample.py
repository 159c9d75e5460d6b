#!/usr/bin/env python3
"""Generates the install-server folder of the sample product with tools/publish.

The sample's description (samples/product/product.json) may also name pictures that are
generated rather than stored: {"icon": "#RRGGBB"} (a 60 x 60 component icon) and the source
"wallpaper:<W>x<H>" inside a package. This script draws them into a scratch folder,
rewrites the description to plain recipes that name each picture as a file given on the
command line ("program:<name>", beside the built programs), and hands both to
tools/publish/publish.py, which builds the packages and the manifest "widgets_config.nivo"
for the given base URL and signs every file with the sample's TEST key
(samples/test-key/). The files land in <www>/<path of the base URL>, so serving <www> at the
base URL's host serves the product. Standard library only, plus 7zz and minisign.

The build runs it (target sample_product). To serve the sample at another address,
for example on a free port in a test, generate it again from a build folder:

    make_sample.py --build-dir build/x86_64-w64-mingw32 --base-url http://127.0.0.1:PORT/install/ --www DIR
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SAMPLE_SOURCES = os.path.join(REPOSITORY, "samples", "product")
TEST_KEY = os.path.join(REPOSITORY, "samples", "test-key", "TEST-ONLY-nivora-sample")
PUBLISH = os.path.join(REPOSITORY, "tools", "publish", "publish.py")
BUILT_PROGRAMS = ("Portal.exe", "Refresher.exe")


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
    parser.add_argument("--minisign", default="minisign", help="the minisign program")
    return parser.parse_args(argv)


def wallpaper_source(source, pictures_folder):
    """"wallpaper:WxH" drawn into the pictures folder, as a content: source."""
    match = re.fullmatch(r"wallpaper:(\d+)x(\d+)", source)
    if not match:
        raise SampleError("wallpaper size must be WxH: %r" % source)
    name = "wallpaper-%sx%s.png" % match.groups()
    with open(os.path.join(pictures_folder, name), "wb") as f:
        f.write(pictures.wallpaper_png(int(match.group(1)), int(match.group(2))))
    return "program:" + name


def icon_recipe(recipe, relative, pictures_folder):
    name = relative.replace("/", "__")
    with open(os.path.join(pictures_folder, name), "wb") as f:
        f.write(pictures.icon_png(recipe["icon"]))
    return {"copy": "program:" + name}


def resolved_files(files, pictures_folder):
    """The "files" member with every generated picture drawn and named as content."""
    resolved = {}
    for relative, recipe in files.items():
        if isinstance(recipe, dict) and "icon" in recipe:
            recipe = icon_recipe(recipe, relative, pictures_folder)
        elif isinstance(recipe, dict) and isinstance(recipe.get("archive"), dict):
            recipe = dict(recipe, archive={
                inner: wallpaper_source(source, pictures_folder) if str(source).startswith("wallpaper:") else source
                for inner, source in recipe["archive"].items()})
        resolved[relative] = recipe
    return resolved


def program_options(args):
    options = list(args.program)
    named = {entry.partition("=")[0] for entry in options}
    if args.build_dir:
        for name in BUILT_PROGRAMS:
            path = os.path.join(args.build_dir, "sample", "bin", name)
            if name not in named:
                if not os.path.isfile(path):
                    raise SampleError("%s is not built: %s" % (name, path))
                options.append("%s=%s" % (name, path))
    return [option for entry in options for option in ("--program", entry)]


def picture_options(pictures_folder):
    return [option for name in sorted(os.listdir(pictures_folder))
            for option in ("--program", "%s=%s" % (name, os.path.join(pictures_folder, name)))]


def generate(args, staging):
    with open(args.description, encoding="utf-8") as f:
        description = json.load(f)
    pictures_folder = os.path.join(staging, "pictures")
    os.makedirs(pictures_folder)
    description["files"] = resolved_files(description["files"], pictures_folder)
    staged_description = os.path.join(staging, "product.json")
    with open(staged_description, "w", encoding="utf-8") as f:
        json.dump(description, f, ensure_ascii=False)
    command = [sys.executable, PUBLISH, "--description", staged_description, "--content", args.content,
               "--base-url", args.base_url, "--www", args.www,
               "--sevenzip", args.sevenzip, "--minisign", args.minisign,
               "--secret-key", TEST_KEY + ".key", "--public-key", TEST_KEY + ".pub", "--allow-test-key"]
    return subprocess.run(command + program_options(args) + picture_options(pictures_folder)).returncode


def main(argv):
    args = parse_args(argv)
    try:
        with tempfile.TemporaryDirectory(prefix="nivora-sample-") as staging:
            code = generate(args, staging)
    except (SampleError, OSError, KeyError, ValueError) as error:
        print("make_sample.py: %s" % error, file=sys.stderr)
        return 1
    return 1 if code else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
