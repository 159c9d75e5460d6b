"""Publisher signatures: every published file F gets F.minisig, made with minisign, whose
trusted comment names F (minisign writes "file:<name>" by default); the installer accepts a
file only with such a signature. Each signature is then checked with `minisign -V` against
the public key the installers carry."""

import os
import subprocess

from errors import PublishError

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


def trusted_comment_fields(comment):
    """{name: value} of the tab-separated fields of a trusted comment."""
    fields = {}
    for field in comment.split("\t"):
        name, separator, value = field.partition(":")
        if separator:
            fields[name] = value
    return fields


def verify(minisign, public_key, path):
    """Checks path against path.minisig and that the trusted comment names this file."""
    result = subprocess.run([minisign, "-V", "-Q", "-p", public_key, "-m", path],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = result.stdout.decode(errors="replace").strip()
    if result.returncode != 0:
        raise PublishError("signature of %s does not verify: %s" % (path, output))
    named = trusted_comment_fields(output).get("file")
    if named != os.path.basename(path):
        raise PublishError("signature of %s names another file: %r" % (path, named))


def sign_and_verify(minisign, secret_key, password, public_key, files):
    sign(minisign, secret_key, password, files)
    for path in files:
        verify(minisign, public_key, path)
