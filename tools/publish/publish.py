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

    publish.py --description product.json --content DIR [--program NAME=PATH ...]
               --base-url http://host/install/ --www DIR
               --secret-key FILE --public-key FILE
               [--installers DIR [--installer NAME=PATH ...] [--offline TRIPLE ...]]
               [--cert FILE --cert-key FILE [--cert-ca FILE]]

Secrets never come from the command line: the minisign key's password is the first line of
--password-file or NIVORA_MINISIGN_PASSWORD; the Authenticode key's password the first line
of --cert-password-file or NIVORA_AUTHENTICODE_PASSWORD (neither is needed for an
unencrypted key). The secret key file may also be named by NIVORA_MINISIGN_SECRET_KEY.
"""

import argparse
import json
import os
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import authenticode  # noqa: E402
import installers  # noqa: E402
import manifest  # noqa: E402
import minisign_signing  # noqa: E402
import release_files  # noqa: E402
import signing_keys  # noqa: E402
from errors import PublishError  # noqa: E402
from passwords import password_from  # noqa: E402


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--description", required=True, help="product description (JSON)")
    parser.add_argument("--content", required=True,
                        help="folder of the content: sources, copied files and package folders")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="a built program the description names as program:NAME")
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
            raise PublishError("%s wants NAME=PATH of an existing file: %r" % (option, entry))
        named[name] = path
    return named


def read_description(path):
    with open(path, encoding="utf-8") as f:
        description = json.load(f)
    if not isinstance(description.get("components"), list) or not isinstance(description.get("files"), dict):
        raise PublishError("the description needs a \"components\" array and a \"files\" object")
    return description


def publish_server_folder(args, keys):
    base_url = checked_base_url(args.base_url)
    description = read_description(args.description)
    sources = release_files.Sources(args.content, named_paths(args.program, "--program"))
    folder = product_folder(args.www, base_url)
    release_files.fresh_folder(folder)
    unpacked = release_files.build_all(description["files"], sources, args.sevenzip, folder)
    manifest.write(description["components"], manifest.ServedFiles(folder, base_url, unpacked))
    minisign_signing.sign_and_verify(args.minisign, keys.secret_key, keys.password, keys.public_key,
                                     release_files.every_file(folder))
    return folder


def authenticode_certificate(args):
    if not args.cert and not args.cert_key:
        return None
    if not (args.cert and args.cert_key):
        raise PublishError("--cert and --cert-key go together")
    password = password_from(args.cert_password_file, "NIVORA_AUTHENTICODE_PASSWORD")
    return authenticode.Certificate(args.cert, args.cert_key, password, args.cert_ca, args.cert_name,
                                    args.timestamp_url)


def publish_installers(args, keys, folder):
    wanted = args.installer or args.offline
    if not wanted:
        return []
    if not args.installers:
        raise PublishError("--installer and --offline need --installers DIR")
    certificate = authenticode_certificate(args)
    paths = installers.copy_online(named_paths(args.installer, "--installer"), args.installers)
    paths += installers.build_offline(folder, args.installers, args.offline, args.offline_setting,
                                      keys.public_key_line)
    if certificate:
        for path in paths:
            authenticode.sign_and_verify(args.osslsigncode, certificate, path)
    # After Authenticode, which rewrites the file.
    minisign_signing.sign_and_verify(args.minisign, keys.secret_key, keys.password, keys.public_key, paths)
    return paths


def main(argv):
    args = parse_args(argv)
    try:
        keys = signing_keys.SigningKeys(args.secret_key, password_from(args.password_file, "NIVORA_MINISIGN_PASSWORD"),
                                        args.public_key, args.allow_test_key)
        folder = publish_server_folder(args, keys)
        published = publish_installers(args, keys, folder)
    except (PublishError, OSError, KeyError, ValueError, subprocess.CalledProcessError) as error:
        print("publish.py: %s" % error, file=sys.stderr)
        return 1
    print("published and verified: %s" % folder)
    for path in published:
        print("installer: %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
