"""Passwords of signing keys: read from a file or from the environment, never taken from the
command line, where every user of the machine could read them in the process list."""

import os

from errors import PublishError


def password_from(file_path, variable):
    """The password in file_path (its first line), else the environment variable; None when
    neither gives one (an empty one included), as for an unencrypted key."""
    if file_path:
        try:
            with open(file_path, encoding="utf-8") as f:
                text = f.read()
        except OSError as error:
            raise PublishError("cannot read the password file: %s" % error)
        text = text.splitlines()[0] if text else ""
    else:
        text = os.environ.get(variable)
    if text is not None and ("\n" in text or "\r" in text):
        raise PublishError("the password in %s spans lines" % variable)
    return text or None
