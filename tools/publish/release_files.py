"""Builds the files a release serves, from the "files" member of the product description.

Each file is named by its path below the base URL and built by one recipe:
  {"archive": {"path/in/package": "<source>", ...}, "level": 9}  a 7z package of chosen files
  {"folder": "<path below the content folder>", "level": 9}       a 7z package of a whole folder
  {"copy": "<path below the content folder>"}                      a file served as it is
("level" optional, default 5). A source is "content:<path below the content folder>" or
"program:NAME", a program given on the command line.
"""

import os
import shutil
import tempfile

import sevenzip
from errors import PublishError


def checked_relative(path):
    """A relative path of forward-slash segments that cannot leave its folder."""
    segments = path.split("/") if isinstance(path, str) else [""]
    if not path or path.startswith("/") or any(s in ("", ".", "..") for s in segments) or "\\" in path:
        raise PublishError("not a plain relative path: %r" % (path,))
    return path


def below(folder, relative):
    return os.path.join(folder, *checked_relative(relative).split("/"))


class Sources:
    """Where the sources of the recipes come from: the content folder and named programs."""

    def __init__(self, content, programs):
        self.content, self.programs = content, programs

    def path(self, source):
        kind, _, value = source.partition(":")
        if kind == "program":
            if value not in self.programs:
                raise PublishError("program %r not given with --program" % value)
            return self.programs[value]
        if kind == "content":
            return below(self.content, value)
        raise PublishError("unknown source %r" % source)


def stage_chosen_files(entries, sources, staging):
    """{path in package: size} after copying each source into staging."""
    staged = {}
    for inner, source in sorted(entries.items()):
        target = below(staging, inner)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(sources.path(source), target)
        staged[inner] = os.path.getsize(target)
    return staged


def stage_whole_folder(relative, sources, staging):
    origin = below(sources.content, relative)
    if not os.path.isdir(origin):
        raise PublishError("no folder %s" % origin)
    staged = {}
    for folder, _, files in os.walk(origin):
        for name in files:
            path = os.path.join(folder, name)
            inner = os.path.relpath(path, origin).replace(os.sep, "/")
            target = below(staging, inner)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(path, target)
            staged[inner] = os.path.getsize(target)
    return staged


def make_package(recipe, sources, tool, target):
    level = recipe.get("level", 5)
    if not isinstance(level, int) or not 0 <= level <= 9:
        raise PublishError("level must be 0 to 9: %r" % (level,))
    with tempfile.TemporaryDirectory(prefix="nivora-publish-") as staging:
        if "archive" in recipe:
            staged = stage_chosen_files(recipe["archive"], sources, staging)
        else:
            staged = stage_whole_folder(recipe["folder"], sources, staging)
        return sevenzip.pack_folder(tool, staging, target, level, staged)


def make_file(recipe, sources, tool, target):
    """Builds one served file; returns its unpacked size for packages, else None."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if "archive" in recipe or "folder" in recipe:
        return make_package(recipe, sources, tool, target)
    if "copy" in recipe:
        shutil.copyfile(sources.path("content:" + recipe["copy"]), target)
        return None
    raise PublishError("file without archive, folder or copy: %r" % (recipe,))


def refuse_shared_names(files):
    """A signature names its file by the last path segment only, so two served files under one
    name could stand in for each other (and an offline package could hold only one of them)."""
    seen = {}
    for relative in sorted(files):
        name = checked_relative(relative).rsplit("/", 1)[-1]
        if name in seen:
            raise PublishError("two served files named %s: %s and %s" % (name, seen[name], relative))
        seen[name] = relative


def build_all(files, sources, tool, folder):
    """Builds every file below folder; returns {path below the base URL: unpacked size or None}."""
    refuse_shared_names(files)
    unpacked = {}
    for relative, recipe in sorted(files.items()):
        unpacked[relative] = make_file(recipe, sources, tool, below(folder, relative))
    return unpacked


def fresh_folder(folder):
    """The product folder, emptied: nothing of an earlier release stays served or signed."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)


def every_file(folder):
    """Every file below folder, in a stable order."""
    found = []
    for parent, subfolders, files in os.walk(folder):
        subfolders.sort()
        found += [os.path.join(parent, name) for name in sorted(files)]
    return found
