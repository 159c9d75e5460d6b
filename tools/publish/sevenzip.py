"""7z packages made with 7zz from a staging folder, and what 7zz lists inside them."""

import os
import subprocess
import sys

from errors import PublishError

# Fixed time stamp of packed files, so that equal inputs give equal packages.
PACKED_FILE_TIME = 1704067200  # 2024-01-01 00:00:00 UTC
# Above this many staged bytes 7zz shows its percentage while it packs.
PROGRESS_FROM_BYTES = 32 << 20


def fix_times(staging):
    for folder, subfolders, files in os.walk(staging):
        for name in subfolders + files:
            os.utime(os.path.join(folder, name), (PACKED_FILE_TIME, PACKED_FILE_TIME))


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


def pack_folder(sevenzip, staging, target, level, expected):
    """Packs staging's contents into target; expected: {path: size} of the staged files.
    Returns the unpacked size, after checking that 7zz lists exactly what was staged."""
    fix_times(staging)
    if os.path.exists(target):
        os.remove(target)
    top_level = sorted(os.listdir(staging))
    if not top_level:
        raise PublishError("nothing to pack into %s" % target)
    size = sum(expected.values())
    print("publish.py: packing %s: %d file(s), %d bytes" % (os.path.basename(target), len(expected), size),
          file=sys.stderr)
    progress = ["-bsp2"] if size >= PROGRESS_FROM_BYTES else ["-bd", "-bsp0"]
    subprocess.run([sevenzip, "a", "-t7z", "-mx=%d" % level, "-bso0"] + progress
                   + [os.path.abspath(target), "--"] + top_level, cwd=staging, check=True)
    listed = listed_files(sevenzip, target)
    if listed != expected:
        raise PublishError("%s does not list what was packed: %r" % (target, listed))
    return sum(listed.values())
