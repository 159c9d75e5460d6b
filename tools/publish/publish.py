#!/usr/bin/env python3
"""Publishes a release of a Nivora product: the install server's folder, signed.

From the product description (the shape of samples/product/product.json: "components",
the manifest's elements with addresses relative to the base URL, and "files", the recipe
of every served file) and the content folder, it makes the 7z packages with 7zz, writes the
manifest "widgets_config.nivo" with their md5 and unpacked sizes, signs every file with
minisign (F.minisig beside F) and checks each signature with `minisign -V` against the
public key the installers are built with. Optionally it copies installers built for this
release and builds offline installers (tools/offline), signs them with Authenticode
(osslsigncode) when given a certificate and checks that signature, and signs them with
minisign too.

The release is built in a folder beside the served one and swapped in only when every file
is packed, signed and verified; a folder without this tool's marker is never replaced. The
description, the key, its password and the installers are checked before anything is packed.
The manifest is signed first: its signature's timestamp is the release time, which the
offline installers get as NIVORA_MIN_MANIFEST_TIME. --dry-run does everything but replace
the folders.

    publish.py --description product.json --content DIR [--program NAME=PATH ...]
               --base-url http://host/install/ --www DIR
               --secret-key FILE --public-key FILE
               [--installers DIR [--installer NAME=PATH ...] [--offline TRIPLE ...]]
               [--cert FILE --cert-key FILE [--cert-ca FILE]] [--dry-run]

Secrets never come from the command line: the minisign key's password is the first line of
--password-file or NIVORA_MINISIGN_PASSWORD; the Authenticode key's password the first line
of --cert-password-file or NIVORA_AUTHENTICODE_PASSWORD (neither is needed for an
unencrypted key). The secret key file may also be named by NIVORA_MINISIGN_SECRET_KEY.
Neither password reaches a program this tool runs (minisign reads its own on its input).
"""

import argparse
import os
import re
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import authenticode  # noqa: E402
import description as descriptions  # noqa: E402
import installers  # noqa: E402
import manifest  # noqa: E402
import minisign_signing  # noqa: E402
import release_files  # noqa: E402
import release_folder  # noqa: E402
import signing_keys  # noqa: E402
import summary  # noqa: E402
from errors import PublishError  # noqa: E402
from passwords import password_from  # noqa: E402
from release_folder import ReleaseFolder  # noqa: E402

PASSWORD_VARIABLES = ("NIVORA_MINISIGN_PASSWORD", "NIVORA_AUTHENTICODE_PASSWORD")


class QuietParser(argparse.ArgumentParser):
    """Names a wrong option but never echoes what was typed after it: that may be a password."""

    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(2, "%s: %s\n" % (self.prog, message))

    def parse_args(self, argv=None, namespace=None):
        args, extra = self.parse_known_args(argv, namespace)
        if extra:
            options = sorted({token.split("=", 1)[0] for token in extra
                              if re.match(r"--[a-z][a-z-]*(=|$)", token)})
            self.error("unknown option(s) %s (values are not shown)" % ", ".join(options) if options
                       else "%d unexpected argument(s) (not shown)" % len(extra))
        return args


def parse_args(argv):
    parser = QuietParser(prog="publish.py", description=__doc__.splitlines()[0], allow_abbrev=False)
    parser.add_argument("--description", required=True, help="product description (JSON)")
    parser.add_argument("--content", required=True,
                        help="folder of the content: sources, copied files and package folders")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="a built program (or any file) the description names as program:NAME")
    parser.add_argument("--base-url", required=True, help="e.g. http://127.0.0.1:18080/install/")
    parser.add_argument("--www", required=True, help="root folder of the install server")
    parser.add_argument("--sevenzip", default="7zz")
    parser.add_argument("--minisign", default="minisign")
    parser.add_argument("--osslsigncode", default="osslsigncode")
    parser.add_argument("--secret-key", default=os.environ.get("NIVORA_MINISIGN_SECRET_KEY"),
                        help="minisign secret key file (default: $NIVORA_MINISIGN_SECRET_KEY)")
    parser.add_argument("--password-file", help="its password (default: $NIVORA_MINISIGN_PASSWORD)")
    parser.add_argument("--public-key", required=True, help="minisign public key file the installers carry")
    parser.add_argument("--allow-test-key", action="store_true",
                        help="sign with the sample's TEST key (demo and tests only)")
    parser.add_argument("--installers", help="folder for the release's installers")
    parser.add_argument("--installer", action="append", default=[], metavar="NAME=PATH",
                        help="a built installer.exe published under NAME in --installers")
    parser.add_argument("--offline", action="append", default=[], metavar="TRIPLE",
                        help="build the offline installer for this target into --installers/offline")
    parser.add_argument("--offline-setting", action="append", default=[], metavar="NAME=VALUE",
                        help="a build setting of the offline installers, e.g. NIVORA_STATS_URL=...")
    parser.add_argument("--cert", help="Authenticode certificate (PEM or DER) for the installers")
    parser.add_argument("--cert-key", help="its private key")
    parser.add_argument("--cert-password-file", help="its password (default: $NIVORA_AUTHENTICODE_PASSWORD)")
    parser.add_argument("--cert-ca", help="CA certificates osslsigncode verify trusts (default: the system's)")
    parser.add_argument("--cert-name", help="description shown in the signature")
    parser.add_argument("--timestamp-url", help="Authenticode time-stamping server")
    parser.add_argument("--dry-run", action="store_true",
                        help="build, sign and check everything, print the summary, replace nothing")
    return parser.parse_args(argv)


def checked_base_url(url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.netloc:
        raise PublishError("base URL must be http(s)://host[:port]/path/: %s" % url)
    if not parts.path.endswith("/") or parts.query or parts.fragment:
        raise PublishError("base URL must end with '/' and have no query: %s" % url)
    return url


def product_folder(www, base_url):
    """<www>/<path of the base URL>: serving www at the base URL's host serves the product."""
    url_path = urllib.parse.unquote(urllib.parse.urlsplit(base_url).path).strip("/")
    if not url_path:
        return os.path.abspath(www)
    return release_files.below(os.path.abspath(www), url_path)


def named_paths(entries, option):
    named = {}
    for entry in entries:
        name, separator, path = entry.partition("=")
        if not separator or not name or not os.path.isfile(path):
            raise PublishError("%s wants NAME=PATH of an existing file (%s)" % (option, name or "no name"))
        named[name] = path
    return named


def authenticode_certificate(args, password):
    if not args.cert and not args.cert_key:
        return None
    if not (args.cert and args.cert_key):
        raise PublishError("--cert and --cert-key go together")
    return authenticode.Certificate(args.cert, args.cert_key, password, args.cert_ca, args.cert_name,
                                    args.timestamp_url)


class Release:
    """Everything checked before the first package is packed."""

    def __init__(self, args):
        minisign_password = password_from(args.password_file, PASSWORD_VARIABLES[0])
        cert_password = password_from(args.cert_password_file, PASSWORD_VARIABLES[1])
        for variable in PASSWORD_VARIABLES:  # no child process inherits them
            os.environ.pop(variable, None)
        self.args = args
        self.base_url = checked_base_url(args.base_url)
        self.description = descriptions.read(args.description)
        self.programs = named_paths(args.program, "--program")
        self.installers = installers.checked_names(named_paths(args.installer, "--installer"))
        if (self.installers or args.offline) and not args.installers:
            raise PublishError("--installer and --offline need --installers DIR")
        installers.checked_settings(args.offline_setting)
        self.certificate = authenticode_certificate(args, cert_password) if self.installers or args.offline else None
        self.keys = signing_keys.SigningKeys(args.secret_key, minisign_password, args.public_key,
                                             args.allow_test_key)
        self.keys.try_on_scratch_file(args.minisign)
        test_key_line = signing_keys.test_public_key_line()
        for path in sorted(self.installers.values()):
            installers.check_key(path, self.keys, test_key_line)
        self.plans = release_files.plan_all(self.description["files"],
                                            release_files.Sources(args.content, self.programs))

    def inputs(self):
        args = self.args
        named = [(args.content, "the content folder"), (args.description, "the description"),
                 (args.secret_key, "the secret key"), (args.public_key, "the public key")]
        return named + [(path, "--program " + name) for name, path in self.programs.items()] \
            + [(path, "--installer " + name) for name, path in self.installers.items()]

    def build_server_folder(self, folder):
        unpacked = release_files.build_all(self.plans, self.args.sevenzip, folder)
        manifest_path = manifest.write(self.description["components"],
                                       manifest.ServedFiles(folder, self.base_url, unpacked))
        others = [p for p in release_files.every_file(folder) if p != manifest_path]
        release_time = minisign_signing.sign_release(self.args.minisign, self.keys, manifest_path, others)
        release_files.fix_modes(folder)
        return unpacked, release_time

    def build_installers(self, server_folder, folder, release_time):
        args = self.args
        paths = installers.copy_online(self.installers, folder)
        paths += installers.build_offline(server_folder, folder, args.offline, args.offline_setting,
                                          self.keys.public_key_line, release_time)
        for path in paths:
            installers.check_key(path, self.keys, signing_keys.test_public_key_line())
        if self.certificate:
            for path in paths:
                authenticode.sign_and_verify(args.osslsigncode, self.certificate, path)
        # After Authenticode, which rewrites the file.
        if paths:
            minisign_signing.sign_and_verify(args.minisign, self.keys, paths, release_time)
        release_files.fix_modes(folder)
        return paths


def publish(args):
    release = Release(args)
    served = product_folder(args.www, release.base_url)
    if args.installers and (release_folder.inside(served, args.installers)
                            or release_folder.inside(args.installers, served)):
        raise PublishError("the served folder and the installers folder must not hold one another")
    server = ReleaseFolder(served, "served folder", release.inputs())
    folders = [server]
    try:
        if args.installers:
            folders.append(ReleaseFolder(args.installers, "installers folder", release.inputs()))
        unpacked, release_time = release.build_server_folder(server.path)
        paths = release.build_installers(server.path, folders[1].path, release_time) if args.installers else []
        report = summary.lines(release.description, server.path, unpacked, release_time, server.previous())
        marker = {"published by": "tools/publish/publish.py", "release time": release_time}
        shown = ["installer: %s" % os.path.join(folders[1].target, os.path.relpath(p, folders[1].path))
                 for p in paths]
        if args.dry_run:
            report.append("dry run: nothing replaced; %s stays as it was" % server.target)
        else:
            for folder in folders:
                folder.commit(marker)
            report.append("published and verified: %s" % server.target)
            report += shown
        return report
    finally:
        for folder in reversed(folders):  # the last made first: they may share made parents
            folder.discard()


def main(argv):
    args = parse_args(argv)
    try:
        report = publish(args)
    except (PublishError, OSError, subprocess.CalledProcessError) as error:
        print("publish.py: %s" % error, file=sys.stderr)
        print("publish.py: nothing was replaced", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("publish.py: interrupted: nothing was replaced", file=sys.stderr)
        return 130
    print("\n".join(report))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
