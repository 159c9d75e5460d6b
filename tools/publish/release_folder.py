"""A published folder replaced as a whole: the new release is built in a folder beside it
and swapped in only when it is complete, so a failure, a wrong password or Ctrl-C leave the
release being served as it was. Only a folder that carries this tool's marker (or an empty
one) is ever replaced: a mistyped --www cannot empty a folder of someone else's files."""

import ctypes
import json
import os
import shutil
import tempfile

from errors import PublishError

MARKER = ".nivora-publish"
RENAME_EXCHANGE = 2
AT_FDCWD = -100


def made_by_publish(folder):
    return os.path.isfile(os.path.join(folder, MARKER))


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return path == folder or path.startswith(folder + os.sep)


def exchange(a, b):
    """Swaps two folders in one step where the system can (Linux's renameat2)."""
    try:
        renameat2 = ctypes.CDLL(None, use_errno=True).renameat2
    except (AttributeError, OSError):
        return False
    return renameat2(AT_FDCWD, a.encode(), AT_FDCWD, b.encode(), RENAME_EXCHANGE) == 0


class ReleaseFolder:
    """target, replaced by the folder built at .path when commit() is called."""

    def __init__(self, target, what, keep_out=()):
        self.target, self.what = os.path.abspath(target), what
        if os.path.islink(self.target):
            raise PublishError("the %s %s is a link: give the folder itself" % (what, self.target))
        if os.path.exists(self.target):
            if not os.path.isdir(self.target):
                raise PublishError("the %s %s is not a folder" % (what, self.target))
            if os.listdir(self.target) and not made_by_publish(self.target):
                raise PublishError("the %s %s holds files publish.py did not make (it has no %s): "
                                   "give a new or empty folder" % (what, self.target, MARKER))
        for path, name in keep_out:
            if path and inside(path, self.target):
                raise PublishError("%s lies inside the %s %s, which the release replaces" % (name, what, self.target))
        parent = os.path.dirname(self.target)
        self.made_parents = []  # removed again unless the release is committed
        while not os.path.isdir(parent):
            self.made_parents.append(parent)
            parent = os.path.dirname(parent)
        os.makedirs(os.path.dirname(self.target), exist_ok=True)
        parent = os.path.dirname(self.target)
        self.path = tempfile.mkdtemp(prefix=".%s.publishing-" % os.path.basename(self.target), dir=parent)
        os.chmod(self.path, 0o755)

    def previous(self):
        """The release being replaced, or None."""
        return self.target if made_by_publish(self.target) else None

    def commit(self, marker):
        with open(os.path.join(self.path, MARKER), "w", encoding="utf-8") as f:
            f.write(json.dumps(marker, indent=2, sort_keys=True) + "\n")
        os.chmod(os.path.join(self.path, MARKER), 0o644)
        if not os.path.exists(self.target):
            os.rename(self.path, self.target)
        elif exchange(self.path, self.target):
            shutil.rmtree(self.path)
        else:
            old = tempfile.mkdtemp(prefix=".%s.replaced-" % os.path.basename(self.target),
                                   dir=os.path.dirname(self.target))
            os.rmdir(old)
            os.rename(self.target, old)
            os.rename(self.path, self.target)
            shutil.rmtree(old)
        self.path, self.made_parents = None, []

    def discard(self):
        if self.path:
            shutil.rmtree(self.path, ignore_errors=True)
            self.path = None
        for folder in self.made_parents:
            try:
                os.rmdir(folder)
            except OSError:
                break
        self.made_parents = []
