"""The installers of a release in one folder: copies of installers built for it, and offline
installers built around its server folder by tools/offline."""

import os
import shutil
import subprocess

from errors import PublishError

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OFFLINE_BUILDER = os.path.join(REPOSITORY, "tools", "offline", "build-offline-installer.sh")


def copy_online(named, folder):
    """Copies each NAME=PATH installer to folder/NAME; returns the copies."""
    copies = []
    for name, path in sorted(named.items()):
        if "/" in name or name in (".", ".."):
            raise PublishError("an installer's name is a file name: %r" % name)
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, name)
        shutil.copyfile(path, target)
        copies.append(target)
    return copies


def cmake_settings(settings, public_key_line):
    options = ["-DNIVORA_PUBLISHER_KEY=" + public_key_line]
    for setting in settings:
        name, separator, value = setting.partition("=")
        if not separator or not name.isidentifier():
            raise PublishError("--offline-setting wants NAME=VALUE: %r" % setting)
        options.append("-D%s=%s" % (name, value))
    return options


def build_offline(product_folder, folder, triples, settings, public_key_line):
    """folder/offline/<triple>/installer.exe for each triple; returns their paths."""
    if not triples:
        return []
    output = os.path.join(folder, "offline")
    subprocess.run(["bash", OFFLINE_BUILDER, product_folder, output] + list(triples) + ["--"]
                   + cmake_settings(settings, public_key_line), check=True)
    return [os.path.join(output, triple, "installer.exe") for triple in triples]
