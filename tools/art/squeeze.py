#!/usr/bin/env python3
"""Re-compresses the installer's pictures losslessly and proves every pixel kept.

Each PNG is handed to Debian's zopflipng (zopfli package) and optipng; the smallest
result is kept only when it is still a plain PNG (8-bit RGB or RGBA, not interlaced:
the kind the kit's row decoder cuts into frames) and decodes to the very pixels of the
picture, alpha and the colour under transparent pixels included. Otherwise the picture
stays as it was. make_art.py runs this on what it writes; run alone it squeezes the
committed pictures in place:

    python3 tools/art/squeeze.py [--check-only] [FILE.png ...]   (default: ui/res/image/*.png)
    python3 tools/art/squeeze.py --same-as REV [FILE.png ...]

--check-only re-compresses into a temporary folder and reports, writing nothing.
--same-as decodes each picture as git revision REV has it and as it is now, and compares
every pixel (exit status 1 when one differs).
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from png_file import decode_png  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
IMAGE_DIR = os.path.join(ROOT, "ui", "res", "image")

# zopfli's deflate is about a hundred times slower than zlib's and its time grows with the
# raw size: past this many raw bytes (the frame strips, 5-65 MB) one run takes many minutes
# for a few percent, so those get optipng alone.
ZOPFLI_RAW_LIMIT = 8_000_000


def _tool(name):
    path = shutil.which(name)
    if not path:
        sys.exit("%s not found: install the Debian package %s" % (name, {"zopflipng": "zopfli"}.get(name, name)))
    return path


def _candidates(source, raw_size, work):
    """Paths of re-compressed versions of source, made in work."""
    made = []
    opti = os.path.join(work, "optipng.png")
    # -nc -nb -np: no colour type, bit depth or palette changes; -o5 tries filters and zlib settings.
    subprocess.run([_tool("optipng"), "-quiet", "-o5", "-nc", "-nb", "-np", "-strip", "all",
                    "-out", opti, source], check=True)
    made.append(opti)
    if raw_size <= ZOPFLI_RAW_LIMIT:
        zopfli = os.path.join(work, "zopflipng.png")
        subprocess.run([_tool("zopflipng"), "-y", "-m", "--filters=01234me", source, zopfli],
                       check=True, stdout=subprocess.DEVNULL)
        made.append(zopfli)
    return made


def squeeze(path, write=True):
    """(bytes before, bytes after) of one picture; replaces it when a smaller one holds its pixels."""
    with open(path, "rb") as f:
        original = f.read()
    width, height, pixels = decode_png(original)
    best = original
    with tempfile.TemporaryDirectory(prefix="nivora-squeeze.") as work:
        for candidate in _candidates(path, len(pixels), work):
            with open(candidate, "rb") as f:
                data = f.read()
            if len(data) >= len(best):
                continue
            try:
                if decode_png(data) != (width, height, pixels):
                    print("  %s: %s changed pixels, not taken" % (os.path.basename(path), candidate), file=sys.stderr)
                    continue
            except ValueError as e:
                # zopflipng picks palettes or grey when they fit; the row decoder takes neither.
                print("  %s: %s not plain (%s), not taken" % (os.path.basename(path), os.path.basename(candidate), e),
                      file=sys.stderr)
                continue
            best = data
    if write and best is not original:
        with open(path, "wb") as f:
            f.write(best)
    return len(original), len(best)


def same_as(revision, files):
    """Compares the pixels of each file with the file as revision has it; True when all match."""
    all_same = True
    for path in files:
        relative = os.path.relpath(os.path.abspath(path), ROOT)
        old = subprocess.run(["git", "-C", ROOT, "show", "%s:%s" % (revision, relative)],
                             check=True, capture_output=True).stdout
        with open(path, "rb") as f:
            new = f.read()
        width, height, old_pixels = decode_png(old)
        same = decode_png(new) == (width, height, old_pixels)
        all_same = all_same and same
        print("%-40s %5d x %-5d %8d -> %8d bytes  %s" % (
            os.path.basename(path), width, height, len(old), len(new),
            "same %d pixels" % (width * height) if same else "PIXELS DIFFER"))
    return all_same


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check-only", action="store_true", help="report only, write nothing")
    parser.add_argument("--same-as", metavar="REV", help="compare every pixel with git revision REV")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or sorted(glob.glob(os.path.join(IMAGE_DIR, "*.png")))
    if args.same_as:
        sys.exit(0 if same_as(args.same_as, files) else 1)
    total_before = total_after = 0
    for path in files:
        before, after = squeeze(path, write=not args.check_only)
        total_before += before
        total_after += after
        print("%-40s %8d -> %8d" % (os.path.basename(path), before, after), flush=True)
    print("%-40s %8d -> %8d" % ("total", total_before, total_after))


if __name__ == "__main__":
    main()
