"""Builds the files a release serves, from the "files" member of the product description.

Each file is named by its path below the base URL and built by one recipe:
  {"archive": {"path/in/package": "<source>", ...}, "level": 9}  a 7z package of chosen files
  {"folder": "<path below the content folder>", "level": 9}       a 7z package of a whole folder
  {"copy": "<path below the content folder>"}                      a file served as it is
("level" optional, default 5). A source is "content:<path below the content folder>" or
"program:NAME", a file named on the command line ("copy" takes either form too).

Only regular files inside the content folder are packed: a link, anything reached through a
link, and a .git folder are refused rather than followed (a link to / would publish the
system's files). Empty folders are dropped from a whole-folder package, and said so.
"""

import os
import shutil
import stat
import sys
import tempfile

import sevenzip
from errors import PublishError

DEFAULT_LEVEL = 5
FILE_MODE, FOLDER_MODE = 0o644, 0o755


def checked_relative(path):
    """A relative path of forward-slash segments that cannot leave its folder."""
    segments = path.split("/") if isinstance(path, str) else [""]
    if not path or path.startswith("/") or any(s in ("", ".", "..") for s in segments) or "\\" in path:
        raise PublishError("not a plain relative path: %r" % (path,))
    if ".git" in segments:
        raise PublishError("%r: a .git folder is never published" % (path,))
    return path


def below(folder, relative):
    return os.path.join(folder, *checked_relative(relative).split("/"))


def refuse_link(path, shown):
    if os.path.islink(path):
        raise PublishError("%s is a link: publish.py follows no links (put the file itself there)" % shown)


class Sources:
    """Where the sources of the recipes come from: the content folder and named files."""

    def __init__(self, content, programs):
        if not os.path.isdir(content):
            raise PublishError("no content folder %s" % content)
        self.content, self.real_content = os.path.abspath(content), os.path.realpath(content)
        self.programs = programs

    def content_path(self, relative, want_folder=False):
        """relative below the content folder, reached through no link and staying inside it."""
        path, walked = self.content, []
        for segment in checked_relative(relative).split("/"):
            path, walked = os.path.join(path, segment), walked + [segment]
            refuse_link(path, "content:" + "/".join(walked))
        real = os.path.realpath(path)
        if not real.startswith(self.real_content + os.sep):
            raise PublishError("content:%s leaves the content folder" % relative)
        if want_folder:
            right_kind = os.path.isdir(path)
        else:
            right_kind = os.path.lexists(path) and stat.S_ISREG(os.lstat(path).st_mode)
        if not right_kind:
            raise PublishError("no %s content:%s" % ("folder" if want_folder else "file", relative))
        return path

    def path(self, source):
        kind, _, value = source.partition(":")
        if kind == "program":
            if value not in self.programs:
                raise PublishError("program %r not given with --program" % value)
            return self.programs[value]
        if kind == "content":
            return self.content_path(value)
        raise PublishError("unknown source %r" % source)

    def folder_files(self, relative):
        """[(path in package, file)] of a whole folder, and the empty folders it drops."""
        origin = self.content_path(relative, want_folder=True)
        files, empty = [], []

        def walk(folder, prefix):
            count = 0
            for entry in sorted(os.scandir(folder), key=lambda e: e.name):
                inner, shown = prefix + entry.name, "content:%s/%s%s" % (relative, prefix, entry.name)
                if entry.name == ".git":
                    raise PublishError("%s: a .git folder is never published" % shown)
                refuse_link(entry.path, shown)
                if entry.is_dir(follow_symlinks=False):
                    count += walk(entry.path, inner + "/")
                elif entry.is_file(follow_symlinks=False):
                    files.append((inner, entry.path))
                    count += 1
                else:
                    raise PublishError("%s is neither a file nor a folder" % shown)
            if not count and prefix:
                empty.append("%s/%s" % (relative, prefix.rstrip("/")))
            return count

        walk(origin, "")
        # Only the outermost of nested empty folders is worth naming.
        empty = [e for e in empty if not any(e.startswith(other + "/") for other in empty)]
        return files, sorted(empty)


class Plan:
    """What one served file is made of, checked before anything is packed."""

    def __init__(self, relative, recipe, sources):
        self.relative, self.level = relative, recipe.get("level", DEFAULT_LEVEL)
        self.package = "archive" in recipe or "folder" in recipe
        self.empty_folders = []
        if "archive" in recipe:
            self.entries = [(checked_relative(inner), sources.path(source))
                            for inner, source in sorted(recipe["archive"].items())]
        elif "folder" in recipe:
            self.entries, self.empty_folders = sources.folder_files(recipe["folder"])
            if not self.entries:
                raise PublishError("files %r: content:%s holds no file" % (relative, recipe["folder"]))
        else:
            copied = recipe["copy"]
            source = copied if copied.partition(":")[0] in ("content", "program") else "content:" + copied
            self.entries = [(None, sources.path(source))]


def plan_all(files, sources):
    """{served path: Plan}: every source checked, every fault reported at once."""
    plans, faults = {}, []
    for relative, recipe in sorted(files.items()):
        try:
            plans[relative] = Plan(relative, recipe, sources)
        except PublishError as error:
            faults.append("files %r: %s" % (relative, error))
    if faults:
        raise PublishError("the content has %d fault(s):\n  %s" % (len(faults), "\n  ".join(faults)))
    return plans


def copy_fixed(source, target):
    """A copy whose mode does not depend on the umask."""
    shutil.copyfile(source, target)
    os.chmod(target, FILE_MODE)


def make_folders(path, top):
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    while folder != top and folder.startswith(top):
        os.chmod(folder, FOLDER_MODE)
        folder = os.path.dirname(folder)


def make_package(plan, tool, target):
    with tempfile.TemporaryDirectory(prefix="nivora-publish-") as staging:
        staged = {}
        for inner, source in plan.entries:
            staged_path = below(staging, inner)
            make_folders(staged_path, staging)
            copy_fixed(source, staged_path)
            staged[inner] = os.path.getsize(staged_path)
        return sevenzip.pack_folder(tool, staging, target, plan.level, staged)


def build_all(plans, tool, folder):
    """Builds every file below folder; returns {path below the base URL: unpacked size or None}."""
    unpacked = {}
    for relative, plan in sorted(plans.items()):
        target = below(folder, relative)
        make_folders(target, folder)
        for empty in plan.empty_folders:
            print("publish.py: %s: empty folder content:%s dropped" % (relative, empty), file=sys.stderr)
        if plan.package:
            unpacked[relative] = make_package(plan, tool, target)
            os.chmod(target, FILE_MODE)
        else:
            copy_fixed(plan.entries[0][1], target)
            unpacked[relative] = None
    return unpacked


def every_file(folder):
    """Every file below folder, in a stable order."""
    found = []
    for parent, subfolders, files in os.walk(folder):
        subfolders.sort()
        found += [os.path.join(parent, name) for name in sorted(files)]
    return found


def fix_modes(folder):
    """Served files readable by the web server whatever the umask: 0644, folders 0755."""
    for parent, subfolders, files in os.walk(folder):
        for name in subfolders:
            os.chmod(os.path.join(parent, name), FOLDER_MODE)
        for name in files:
            os.chmod(os.path.join(parent, name), FILE_MODE)
