"""The minisign key pair of a release, with the checks that keep a publisher from signing with
a key that proves nothing: the sample's TEST key (unless asked for), a secret key kept in a
git work tree that does not ignore it (from which it would sooner or later be pushed), also
when reached through a link, or a real secret key without a password. The pair and the
password are tried on a scratch file before anything is packed."""

import base64
import binascii
import os
import subprocess
import sys
import tempfile

import minisign_signing
from errors import PublishError

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEST_PUBLIC_KEY = os.path.join(REPOSITORY, "samples", "test-key", "TEST-ONLY-nivora-sample.pub")
PUBLIC_KEY_BYTES = 42  # "Ed", key id (8), Ed25519 public key (32)
UNENCRYPTED_KDF = b"\0\0"


def key_lines(path, what):
    try:
        with open(path, encoding="ascii") as f:
            lines = [line.strip() for line in f if line.strip()]
    except (OSError, UnicodeDecodeError) as error:
        raise PublishError("cannot read the %s: %s" % (what, error))
    return [line for line in lines if not line.startswith("untrusted comment:")]


def decoded(line):
    try:
        return base64.b64decode(line, validate=True)
    except (binascii.Error, ValueError):
        return b""


def public_key_line(path):
    """The key line of a minisign public key file (the value of NIVORA_PUBLISHER_KEY)."""
    keys = key_lines(path, "public key")
    if len(keys) != 1 or len(decoded(keys[0])) != PUBLIC_KEY_BYTES or not decoded(keys[0]).startswith(b"Ed"):
        raise PublishError("%s is not a minisign public key file" % path)
    return keys[0]


def test_public_key_line():
    return public_key_line(TEST_PUBLIC_KEY) if os.path.isfile(TEST_PUBLIC_KEY) else None


def secret_key_is_encrypted(path):
    keys = key_lines(path, "secret key")
    data = decoded(keys[0]) if len(keys) == 1 else b""
    if len(data) < 4 or not data.startswith(b"Ed"):
        raise PublishError("%s is not a minisign secret key file" % path)
    return data[2:4] != UNENCRYPTED_KDF


def git_work_tree_taking(path):
    """The git work tree that would take path into a commit (one that does not ignore it), or None."""
    folder = os.path.dirname(path)
    result = subprocess.run(["git", "-C", folder, "rev-parse", "--show-toplevel"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, universal_newlines=True)
    if result.returncode != 0:
        return None
    ignored = subprocess.run(["git", "-C", folder, "check-ignore", "-q", path],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    return None if ignored else result.stdout.strip()


class SigningKeys:
    def __init__(self, secret_key, password, public_key, allow_test_key):
        if not secret_key:
            raise PublishError("no secret key: --secret-key FILE or NIVORA_MINISIGN_SECRET_KEY")
        if not os.path.isfile(secret_key):
            raise PublishError("no secret key file %s" % secret_key)
        self.secret_key, self.password, self.public_key = secret_key, password, public_key
        self.public_key_line = public_key_line(public_key)
        self.test_key = self.public_key_line == test_public_key_line()
        if self.test_key and not allow_test_key:
            raise PublishError("%s is the sample's TEST key, which anyone can sign with: "
                               "make your own with minisign -G" % public_key)
        if self.test_key:
            print("publish.py: signing with the TEST key: for the demo and the tests only", file=sys.stderr)
            return
        # The path as given and the file it leads to: a link must not carry a key past the check.
        for path in sorted({os.path.abspath(secret_key), os.path.realpath(secret_key)}):
            work_tree = git_work_tree_taking(path)
            if work_tree:
                raise PublishError("the secret key lies in the git work tree %s: keep it out of any repository"
                                   % work_tree)
        if not secret_key_is_encrypted(secret_key):
            raise PublishError("the secret key has no password: anyone who copies the file can sign releases "
                               "(make a key with a password: minisign -G, or add one: minisign -C)")
        if password is None:
            raise PublishError("the secret key is encrypted and needs its password "
                               "(--password-file or NIVORA_MINISIGN_PASSWORD)")

    def try_on_scratch_file(self, minisign):
        """Signs and checks a scratch file: a wrong password or a public key of another pair
        stops the release before anything is packed."""
        with tempfile.TemporaryDirectory(prefix="nivora-key-check-") as scratch:
            probe = os.path.join(scratch, "key-check")
            with open(probe, "w") as f:
                f.write("key check\n")
            try:
                minisign_signing.sign_and_verify(minisign, self, [probe])
            except PublishError as error:
                raise PublishError("the key check failed: %s" % str(error).replace(probe, "a scratch file"))
