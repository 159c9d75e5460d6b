"""What a release holds and what it changes, printed for the person publishing it."""

import filecmp
import os
import time

import release_folder
import served_names


def served_files(folder):
    """{path below the folder: file} of the served files (no signatures, no marker)."""
    found = {}
    if not folder or not os.path.isdir(folder):
        return found
    for parent, subfolders, names in os.walk(folder):
        subfolders.sort()
        for name in sorted(names):
            if name.endswith(served_names.SIGNATURE_SUFFIX) or name == release_folder.MARKER:
                continue
            path = os.path.join(parent, name)
            found[os.path.relpath(path, folder).replace(os.sep, "/")] = path
    return found


def changes(previous, new):
    """(added, removed, changed) paths of new against previous."""
    before, after = served_files(previous), served_files(new)
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(p for p in set(before) & set(after) if not filecmp.cmp(before[p], after[p], shallow=False))
    return added, removed, changed


def utc(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(seconds))


def lines(description, folder, unpacked, release_time, previous):
    files = served_files(folder)
    size = sum(os.path.getsize(p) for p in files.values())
    packages = {r: s for r, s in unpacked.items() if s is not None}
    out = ["release time: %d (%s), the manifest signature's timestamp" % (release_time, utc(release_time)),
           "components: %d: %s" % (len(description["components"]), ", ".join(
               "%s %s" % (c["appPath"], c["widgetver"]) for c in description["components"])),
           "served files: %d, %d bytes; packages: %d, unpacked %d bytes"
           % (len(files), size, len(packages), sum(packages.values()))]
    for relative in sorted(files):
        line = "  %s  %d bytes" % (relative, os.path.getsize(files[relative]))
        if relative in packages:
            line += ", unpacked %d bytes" % packages[relative]
        out.append(line)
    if previous is None:
        out.append("changes: no earlier release in this folder")
    else:
        added, removed, changed = changes(previous, folder)
        out.append("changes against the release replaced: %d added, %d removed, %d changed"
                   % (len(added), len(removed), len(changed)))
        out += ["  %s %s" % (kind, p) for kind, paths in (("added", added), ("removed", removed),
                                                            ("changed", changed)) for p in paths]
    return out
