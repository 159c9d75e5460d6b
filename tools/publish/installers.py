"""The installers of a release in one folder: copies of installers built for it, and offline
installers built around its server folder by tools/offline. Every one must carry the release's
public key (the key line NIVORA_PUBLISHER_KEY puts into the program): an installer without it
would verify nothing, or refuse the whole release; the TEST key's only for the tests."""

import os
import shutil
import subprocess

import served_names
from errors import PublishError

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OFFLINE_BUILDER = os.path.join(REPOSITORY, "tools", "offline", "build-offline-installer.sh")
# Settings publish.py gives the offline installers itself.
OWN_SETTINGS = ("NIVORA_PUBLISHER_KEY", "NIVORA_MIN_MANIFEST_TIME")


def carries(path, key_line):
    with open(path, "rb") as f:
        return key_line.encode("ascii") in f.read()


def check_key(path, keys, test_key_line):
    """Refuses an installer that lacks the release's key, or carries the TEST key in a real release."""
    if not keys.test_key and test_key_line and carries(path, test_key_line):
        raise PublishError("%s carries the sample's TEST key: build it with the release's key "
                           "(-DNIVORA_PUBLISHER_KEY)" % path)
    if not carries(path, keys.public_key_line):
        raise PublishError("%s does not carry the release's public key %s: build it with "
                           "-DNIVORA_PUBLISHER_KEY=\"$(sed -n 2p %s)\"" % (path, keys.public_key_line,
                                                                         os.path.basename(keys.public_key)))


def checked_names(named):
    for name in named:
        fault = served_names.name_fault(name)
        if fault or "/" in name:
            raise PublishError("--installer %s: an installer's name is one served file name: %s"
                               % (name, fault or "no folders"))
    return named


def copy_online(named, folder):
    """Copies each NAME=PATH installer to folder/NAME; returns the copies."""
    copies = []
    for name, path in sorted(named.items()):
        target = os.path.join(folder, name)
        shutil.copyfile(path, target)
        os.chmod(target, 0o644)
        copies.append(target)
    return copies


def checked_settings(settings):
    options = []
    for setting in settings:
        name, separator, value = setting.partition("=")
        if not separator or not name.isidentifier():
            raise PublishError("--offline-setting wants NAME=VALUE (setting %d)" % (len(options) + 1))
        if name in OWN_SETTINGS:
            raise PublishError("--offline-setting %s: publish.py sets it from the release itself" % name)
        options.append("-D%s=%s" % (name, value))
    return options


def build_offline(product_folder, folder, triples, settings, public_key_line, release_time):
    """folder/offline/<triple>/installer.exe for each triple, refusing manifests older than
    this release; returns their paths."""
    if not triples:
        return []
    output = os.path.join(folder, "offline")
    options = ["-DNIVORA_PUBLISHER_KEY=" + public_key_line, "-DNIVORA_MIN_MANIFEST_TIME=%d" % release_time]
    result = subprocess.run(["bash", OFFLINE_BUILDER, product_folder, output] + list(triples) + ["--"]
                            + options + checked_settings(settings))
    if result.returncode != 0:
        raise PublishError("the offline installers could not be built (tools/offline/build-offline-installer.sh "
                           "exit code %d)" % result.returncode)
    paths = [os.path.join(output, triple, "installer.exe") for triple in triples]
    for path in paths:
        os.chmod(path, 0o644)
    return paths
