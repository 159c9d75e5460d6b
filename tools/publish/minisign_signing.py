"""Publisher signatures: every published file F gets F.minisig, made with minisign, whose
trusted comment is minisign's own: "timestamp:<Unix seconds>" and "file:<name of F>". The
installer accepts a file only with such a signature, and only from one release: no file's
timestamp older than the manifest's. So the manifest is signed first, then everything else;
its timestamp is the release time. Each signature is then checked with `minisign -V`
against the public key the installers carry."""

import os
import subprocess

from errors import PublishError
from served_names import SIGNATURE_SUFFIX


def sign(minisign, secret_key, password, files):
    """Signs all files in one run, so that an encrypted key is decrypted once."""
    if not os.path.isfile(secret_key):
        raise PublishError("no secret key file %s" % secret_key)
    answer = (password + "\n") if password is not None else ""
    result = subprocess.run([minisign, "-S", "-s", secret_key, "-m"] + list(files),
                            input=answer.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        hint = "" if password is not None else " (an encrypted key needs its password)"
        raise PublishError("minisign could not sign%s: %s" % (hint, result.stdout.decode(errors="replace").strip()))
    for path in files:
        os.chmod(path + SIGNATURE_SUFFIX, 0o644)


def trusted_comment_fields(comment):
    """{name: value} of the tab-separated fields of a trusted comment."""
    fields = {}
    for field in comment.split("\t"):
        name, separator, value = field.partition(":")
        if separator:
            fields[name] = value
    return fields


def verify(minisign, public_key, path):
    """Checks path against path.minisig and that the trusted comment names this file;
    returns the signature's timestamp."""
    result = subprocess.run([minisign, "-V", "-Q", "-p", public_key, "-m", path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = result.stdout.decode(errors="replace").strip()
    if result.returncode != 0:
        raise PublishError("signature of %s does not verify: %s" % (path, output))
    fields = trusted_comment_fields(output)
    if fields.get("file") != os.path.basename(path):
        raise PublishError("signature of %s names another file: %r" % (path, fields.get("file")))
    timestamp = fields.get("timestamp", "")
    if not timestamp.isdigit():
        raise PublishError("signature of %s has no timestamp: %r" % (path, output))
    return int(timestamp)


def sign_and_verify(minisign, keys, files, release_time=None):
    """Signs and checks files; with a release time, each timestamp must be no older.
    Returns the timestamps."""
    sign(minisign, keys.secret_key, keys.password, files)
    stamps = [verify(minisign, keys.public_key, path) for path in files]
    for path, stamp in zip(files, stamps):
        if release_time is not None and stamp < release_time:
            raise PublishError("signature of %s is older than the manifest's (%d < %d): has the clock gone back?"
                               % (path, stamp, release_time))
    return stamps


def sign_release(minisign, keys, manifest_path, others):
    """The manifest first, then every other file; returns the release time."""
    release_time = sign_and_verify(minisign, keys, [manifest_path])[0]
    if others:
        sign_and_verify(minisign, keys, others, release_time)
    return release_time
