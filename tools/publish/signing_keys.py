"""The minisign key pair of a release, with the checks that keep a publisher from signing with
a key that proves nothing: the sample's TEST key (unless asked for), or a secret key kept in
a git work tree that does not ignore it, from which it would sooner or later be pushed."""

import os
import subprocess
import sys

from errors import PublishError

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TEST_PUBLIC_KEY = os.path.join(REPOSITORY, "samples", "test-key", "TEST-ONLY-nivora-sample.pub")


def public_key_line(path):
    """The key line of a minisign public key file (the value of NIVORA_PUBLISHER_KEY)."""
    try:
        with open(path, encoding="ascii") as f:
            lines = [line.strip() for line in f if line.strip()]
    except (OSError, UnicodeDecodeError) as error:
        raise PublishError("cannot read the public key: %s" % error)
    keys = [line for line in lines if not line.startswith("untrusted comment:")]
    if len(keys) != 1:
        raise PublishError("%s is not a minisign public key file" % path)
    return keys[0]


def git_work_tree_taking(path):
    """The git work tree that would take path into a commit (one that does not ignore it), or None."""
    folder = os.path.dirname(os.path.abspath(path))
    result = subprocess.run(["git", "-C", folder, "rev-parse", "--show-toplevel"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, universal_newlines=True)
    if result.returncode != 0:
        return None
    ignored = subprocess.run(["git", "-C", folder, "check-ignore", "-q", os.path.abspath(path)],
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
        test_key = os.path.isfile(TEST_PUBLIC_KEY) and self.public_key_line == public_key_line(TEST_PUBLIC_KEY)
        if test_key and not allow_test_key:
            raise PublishError("%s is the sample's TEST key, which anyone can sign with: "
                               "make your own with minisign -G" % public_key)
        work_tree = git_work_tree_taking(secret_key)
        if work_tree and not test_key:
            raise PublishError("the secret key lies in the git work tree %s: keep it out of any repository"
                               % work_tree)
        if test_key:
            print("publish.py: signing with the TEST key: for the demo and the tests only", file=sys.stderr)
