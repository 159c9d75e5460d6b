#!/usr/bin/env python3
"""The publishing tool (tools/publish): a release whose every file minisign -V accepts under
the right name, and whose tampered files it refuses; keys given by file or environment, and
the keys it refuses; the misuses a release engineer makes, each with its message and the
folder it must leave as it was; the atomic replacement of a release and its summary;
installers that must carry the release's key, signed with Authenticode by a throwaway
certificate made with openssl here, checked with osslsigncode; the build setting's key rules."""

import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_fixture as fx  # noqa: E402

sys.path.insert(0, os.path.join(fx.SOURCE, "tools", "publish"))
import manifest as manifest_writer  # noqa: E402
import minisign_signing  # noqa: E402
from errors import PublishError  # noqa: E402

PUBLISH = os.path.join(fx.SOURCE, "tools", "publish", "publish.py")
TEST_KEY = os.path.join(fx.SOURCE, "samples", "test-key", "TEST-ONLY-nivora-sample")
BASE_URL = "http://127.0.0.1:1/release/"
PASSWORD = "correct horse battery staple"
MARKER = ".nivora-publish"
CC = os.environ.get("NIVORA_CC", "x86_64-w64-mingw32-gcc")
CMAKE = os.environ.get("NIVORA_CMAKE", "cmake")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def signed_files(folder):
    """Every published file below folder (not the signatures themselves)."""
    return sorted(os.path.join(parent, name) for parent, _, names in os.walk(folder)
                  for name in names if not name.endswith(".minisig") and name != MARKER)


def tree_state(folder):
    """{path below folder: mode and digest} of everything there, hidden entries and links included."""
    state = {}
    for parent, subfolders, names in os.walk(folder):
        for name in subfolders + names:
            path = os.path.join(parent, name)
            info = os.lstat(path)
            digest = ""
            if stat.S_ISREG(info.st_mode):
                digest = hashlib.sha256(read(path)).hexdigest()
            elif stat.S_ISLNK(info.st_mode):
                digest = "-> " + os.readlink(path)
            state[os.path.relpath(path, folder)] = (stat.S_IFMT(info.st_mode), digest)
    return state


def signature_timestamp(path):
    text = read(path + ".minisig").decode()
    return int(re.search(r"^trusted comment: .*\btimestamp:(\d+)", text, re.M).group(1))


def write_script(path, text):
    write(path, text.encode())
    os.chmod(path, 0o755)
    return path


def installer_carrying(folder, name, key_line):
    """A small real Windows program that holds key_line as installer.exe does (a C string)."""
    source, exe = os.path.join(folder, name + ".c"), os.path.join(folder, name + ".exe")
    write(source, ('#include <stdio.h>\nstatic const char key[] = "%s";\n'
                   'int main(void) { puts(key); return 0; }\n' % key_line).encode())
    fx.run([CC, "-Os", "-s", "-o", exe, source], check=True)
    return exe


def key_line(public_key):
    return [line for line in read(public_key).decode().splitlines() if line.startswith("RW")][0]


def minisign_verify(public_key, path):
    return fx.run(["minisign", "-V", "-p", public_key, "-m", path])


def make_key(folder, password=None):
    """A minisign key pair, encrypted with password (minisign reads it from stdin) if given."""
    pub, key = os.path.join(folder, "release.pub"), os.path.join(folder, "release.key")
    if password is None:
        fx.run(["minisign", "-G", "-W", "-p", pub, "-s", key], check=True)
    else:
        fx.run(["minisign", "-G", "-p", pub, "-s", key], input="%s\n%s\n" % (password, password), check=True)
    return pub, key


def make_certificate(folder, name, password):
    """A throwaway self-signed code-signing certificate and its encrypted key."""
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + "-key.pem")
    fx.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2", "-subj", "/CN=Nivora throwaway " + name,
            "-addext", "extendedKeyUsage=codeSigning", "-keyout", key, "-out", cert, "-passout", "env:CERT_PASSWORD"],
           check=True, env=dict(os.environ, CERT_PASSWORD=password))
    return cert, key


class ProductOfFolders:
    """A small product as a team would describe it: packages of whole folders, a copied file,
    a package of chosen files with a built program."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.content = os.path.join(scratch, "content")
        for app in ("main", "extra"):
            shutil.copytree(os.path.join(fx.CONTENT, app if app == "main" else "dock"),
                            os.path.join(self.content, app, "App"))
        shutil.copyfile(os.path.join(fx.SAMPLE_BIN, "Portal.exe"), os.path.join(self.content, "main", "Portal.exe"))
        shutil.copyfile(os.path.join(fx.CONTENT, "config", "portal_config.json"),
                        os.path.join(self.content, "portal_config.json"))
        with open(fx.DESCRIPTION, encoding="utf-8") as f:
            sample = json.load(f)
        main = dict(sample["components"][0], configUrl="portal_config.json", resourceUrl="extra.7z",
                    browserUrl="launch.7z", launchUrl="launch.7z", downLoadUrl="main.7z",
                    smallEnableImgUrl="portal_config.json")
        self.components = [main]
        self.files = {"main.7z": {"folder": "main"}, "extra.7z": {"folder": "extra", "level": 9},
                      "launch.7z": {"archive": {"Launch/Portal.exe": "program:Portal.exe"}},
                      "portal_config.json": {"copy": "portal_config.json"}}
        self.description = os.path.join(scratch, "product.json")
        self.save()

    def save(self, description=None):
        with open(self.description, "w", encoding="utf-8") as f:
            json.dump(description if description is not None else
                      {"components": self.components, "files": self.files}, f, ensure_ascii=False)

    def publish(self, www, public_key, extra=(), env=None, base_url=BASE_URL, sevenzip=fx.SEVENZIP,
                umask=None, program=True):
        programs = ["--program", "Portal.exe=" + os.path.join(fx.SAMPLE_BIN, "Portal.exe")] if program else []
        return fx.run(["python3", PUBLISH, "--description", self.description, "--content", self.content,
                       "--base-url", base_url, "--www", www, "--sevenzip", sevenzip,
                       "--public-key", public_key] + programs + list(extra), env=dict(os.environ, **(env or {})),
                      preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)


class SignedSample(unittest.TestCase):
    """The sample published into a scratch folder, as the build publishes it."""

    @classmethod
    def setUpClass(cls):
        cls.www = fx.scratch_folder("publish-sample")
        result = fx.make_sample(cls.www, BASE_URL)
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        cls.folder = os.path.join(cls.www, "release")

    def test_every_file_has_a_signature_minisign_accepts_under_its_own_name(self):
        files = signed_files(self.folder)
        self.assertEqual(15, len(files), "manifest, 8 packages, 4 icons, 2 extra files")
        signatures = sorted(os.path.join(p, n) for p, _, names in os.walk(self.folder)
                            for n in names if n.endswith(".minisig"))
        self.assertEqual([f + ".minisig" for f in files], signatures)
        for path in files:
            with self.subTest(os.path.relpath(path, self.folder)):
                result = minisign_verify(TEST_KEY + ".pub", path)
                self.assertEqual(0, result.returncode, result.stdout + result.stderr)
                self.assertIn("\tfile:%s\t" % os.path.basename(path), result.stdout)

    def test_tampered_files_and_signatures_are_refused(self):
        scratch = fx.scratch_folder("publish-tampered")
        package = os.path.join(self.folder, "packages", "Dock-2.0.5.0.7z")
        manifest = os.path.join(self.folder, fx.MANIFEST)

        def flip_a_byte(target):
            data = bytearray(read(target))
            data[len(data) // 2] ^= 0x01
            write(target, bytes(data))

        def truncate_signature(target):
            write(target + ".minisig", read(target + ".minisig")[:-20])

        def signature_of_another_file(target):
            shutil.copyfile(os.path.join(self.folder, "packages", "Fadeout-2.1.0.0.7z.minisig"), target + ".minisig")

        def edit_trusted_comment(target):
            text = read(target + ".minisig").replace(b"\tfile:", b"\tfile:x")
            write(target + ".minisig", text)

        def remove_signature(target):
            os.remove(target + ".minisig")

        cases = [("package with one byte changed", package, flip_a_byte),
                 ("manifest with one byte changed", manifest, flip_a_byte),
                 ("truncated signature", package, truncate_signature),
                 ("signature of another file", package, signature_of_another_file),
                 ("trusted comment edited", manifest, edit_trusted_comment),
                 ("signature missing", manifest, remove_signature)]
        for title, original, tamper in cases:
            with self.subTest(title):
                target = os.path.join(scratch, os.path.basename(original))
                shutil.copyfile(original, target)
                shutil.copyfile(original + ".minisig", target + ".minisig")
                self.assertEqual(0, minisign_verify(TEST_KEY + ".pub", target).returncode, "untouched copy")
                tamper(target)
                self.assertNotEqual(0, minisign_verify(TEST_KEY + ".pub", target).returncode)
                with self.assertRaises(PublishError):
                    minisign_signing.verify("minisign", TEST_KEY + ".pub", target)

    def test_a_valid_signature_under_another_name_is_refused(self):
        # minisign -V alone accepts a renamed file; the trusted comment names the original.
        scratch = fx.scratch_folder("publish-renamed")
        original = os.path.join(self.folder, "packages", "Dock-2.0.5.0.7z")
        renamed = os.path.join(scratch, "Main-2.3.1.0.7z")
        shutil.copyfile(original, renamed)
        shutil.copyfile(original + ".minisig", renamed + ".minisig")
        self.assertEqual(0, minisign_verify(TEST_KEY + ".pub", renamed).returncode)
        with self.assertRaisesRegex(PublishError, "names another file"):
            minisign_signing.verify("minisign", TEST_KEY + ".pub", renamed)


class OwnKey(unittest.TestCase):
    """A product team's release: its own encrypted key, its password by file or environment."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = fx.scratch_folder("publish-own-key")
        cls.product = ProductOfFolders(cls.scratch)
        keys = os.path.join(cls.scratch, "keys")
        os.makedirs(keys)
        cls.public_key, cls.secret_key = make_key(keys, PASSWORD)
        cls.password_file = os.path.join(keys, "password")
        write(cls.password_file, (PASSWORD + "\n").encode())

    def test_password_from_a_file_or_the_environment(self):
        ways = [("password file", ["--secret-key", self.secret_key, "--password-file", self.password_file], {}),
                ("environment", [], {"NIVORA_MINISIGN_SECRET_KEY": self.secret_key,
                                     "NIVORA_MINISIGN_PASSWORD": PASSWORD})]
        for title, options, env in ways:
            with self.subTest(title):
                www = fx.scratch_folder("publish-own-" + title.replace(" ", "-"))
                result = self.product.publish(www, self.public_key, options, env)
                self.assertEqual(0, result.returncode, result.stderr)
                folder = os.path.join(www, "release")
                files = signed_files(folder)
                self.assertEqual(["extra.7z", "launch.7z", "main.7z", "portal_config.json", fx.MANIFEST],
                                 sorted(os.path.basename(f) for f in files))
                for path in files:
                    self.assertEqual(0, minisign_verify(self.public_key, path).returncode, path)
                listed = {p for p, _, folder_entry, _ in fx.listing(os.path.join(folder, "main.7z")) if not folder_entry}
                self.assertEqual({"Portal.exe", "App/core.ini"}, listed)
                manifest = fx.read_manifest(folder)
                self.assertEqual(BASE_URL + "main.7z", manifest[0]["downLoadUrl"])

    def test_keys_it_refuses(self):
        other_public, _ = make_key(fx.scratch_folder("publish-other-key"))
        in_repository = fx.scratch_folder("publish-key-in-git")
        fx.run(["git", "init", "-q", in_repository], check=True)
        shutil.copyfile(self.secret_key, os.path.join(in_repository, "release.key"))
        wrong_password = os.path.join(self.scratch, "wrong-password")
        write(wrong_password, PASSWORD.upper().encode())
        cases = [
            ("wrong password", ["--secret-key", self.secret_key, "--password-file", wrong_password],
             self.public_key, "could not sign"),
            ("no password for an encrypted key", ["--secret-key", self.secret_key], self.public_key,
             "needs its password"),
            ("public key of another pair", ["--secret-key", self.secret_key, "--password-file", self.password_file],
             other_public, "does not verify"),
            ("secret key in a git work tree", ["--secret-key", os.path.join(in_repository, "release.key"),
                                               "--password-file", self.password_file], self.public_key, "git work tree"),
            ("the TEST key without --allow-test-key", ["--secret-key", TEST_KEY + ".key"], TEST_KEY + ".pub", "TEST key"),
            ("no secret key", [], self.public_key, "no secret key"),
        ]
        for title, options, public_key, message in cases:
            with self.subTest(title):
                env = {"NIVORA_MINISIGN_PASSWORD": "", "NIVORA_MINISIGN_SECRET_KEY": ""}
                result = self.product.publish(fx.scratch_folder("publish-refused"), public_key, options, env)
                self.assertEqual(1, result.returncode, result.stdout)
                self.assertIn(message, result.stderr)


class Authenticode(unittest.TestCase):
    """A real installer.exe signed by a certificate made here, checked with osslsigncode."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = fx.scratch_folder("publish-authenticode")
        cls.product = ProductOfFolders(cls.scratch)
        cls.cert, cls.cert_key = make_certificate(cls.scratch, "signer", PASSWORD)
        cls.stranger, _ = make_certificate(cls.scratch, "stranger", PASSWORD)
        cls.installer = installer_carrying(cls.scratch, "installer", key_line(TEST_KEY + ".pub"))
        # osslsigncode as publish.py runs it, its environment written down first.
        cls.environment = os.path.join(cls.scratch, "osslsigncode-environment")
        cls.osslsigncode = write_script(os.path.join(cls.scratch, "osslsigncode"),
                                        '#!/bin/sh\nenv >> "%s"\nexec osslsigncode "$@"\n' % cls.environment)

    def publish(self, ca_file):
        www = fx.scratch_folder("publish-authenticode-www")
        installers = os.path.join(www, "installers")
        options = ["--secret-key", TEST_KEY + ".key", "--allow-test-key", "--installers", installers,
                   "--installer", "installer.exe=" + self.installer, "--osslsigncode", self.osslsigncode,
                   "--cert", self.cert, "--cert-key", self.cert_key, "--cert-ca", ca_file]
        result = self.product.publish(www, TEST_KEY + ".pub", options, {"NIVORA_AUTHENTICODE_PASSWORD": PASSWORD})
        return result, os.path.join(installers, "installer.exe")

    def test_a_self_signed_certificate_and_no_time_stamp_are_warned_of_and_the_password_stays_here(self):
        result, _ = self.publish(self.cert)
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertIn("warning: the Authenticode certificate is self-signed", result.stderr)
        self.assertIn("warning: no --timestamp-url", result.stderr)
        self.assertNotIn(PASSWORD, read(self.environment).decode(), "osslsigncode saw the password")

    def test_signed_installer_verifies_and_a_changed_byte_does_not(self):
        before = read(self.installer)
        result, signed = self.publish(self.cert)
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual(before, read(self.installer), "the built installer itself stays as it was")
        verified = fx.run(["osslsigncode", "verify", "-in", signed, "-CAfile", self.cert])
        self.assertEqual(0, verified.returncode, verified.stdout + verified.stderr)
        self.assertIn("Nivora throwaway signer", verified.stdout)
        self.assertEqual(0, minisign_verify(TEST_KEY + ".pub", signed).returncode, "signed with minisign after")
        data = bytearray(read(signed))
        data[len(before) // 2] ^= 0x01
        write(signed, bytes(data))
        tampered = fx.run(["osslsigncode", "verify", "-in", signed, "-CAfile", self.cert])
        self.assertNotEqual(0, tampered.returncode, tampered.stdout)

    def test_a_signature_the_given_authority_does_not_vouch_for_fails_the_release(self):
        result, _ = self.publish(self.stranger)
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn("does not verify", result.stderr)


class Misuses(unittest.TestCase):
    """What a tired release engineer does wrong: each is refused with a message that says what
    to do, and the release being served (or the folder given) stays exactly as it was."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = fx.scratch_folder("publish-misuses")
        cls.template = os.path.join(cls.scratch, "served")
        result = ProductOfFolders(fx.scratch_folder("publish-misuses-first")).publish(
            cls.template, TEST_KEY + ".pub", ["--secret-key", TEST_KEY + ".key", "--allow-test-key"])
        if result.returncode != 0:
            raise AssertionError(result.stderr)
        keys = os.path.join(cls.scratch, "keys")
        os.makedirs(keys)
        cls.public_key, cls.secret_key = make_key(keys, PASSWORD)
        cls.password_file = os.path.join(keys, "password")
        write(cls.password_file, PASSWORD.encode())
        plain = os.path.join(cls.scratch, "plain-keys")
        os.makedirs(plain)
        cls.plain_public, cls.plain_secret = make_key(plain)
        repository = os.path.join(cls.scratch, "repository")
        fx.run(["git", "init", "-q", repository], check=True)
        shutil.copyfile(cls.secret_key, os.path.join(repository, "release.key"))
        cls.linked_key = os.path.join(keys, "linked.key")
        os.symlink(os.path.join(repository, "release.key"), cls.linked_key)
        cls.other_key_installer = installer_carrying(cls.scratch, "other", key_line(cls.plain_public))
        cls.test_key_installer = installer_carrying(cls.scratch, "test", key_line(TEST_KEY + ".pub"))
        cls.both_keys_installer = installer_carrying(cls.scratch, "both",
                                                     key_line(cls.public_key) + key_line(TEST_KEY + ".pub"))
        cls.interrupting_7zz = write_script(os.path.join(cls.scratch, "7zz-interrupted"),
                                            "#!/bin/sh\nkill -INT $PPID\nsleep 5\nexit 1\n")

    def own_key(self):
        return ["--secret-key", self.secret_key, "--password-file", self.password_file], self.public_key

    def cases(self):
        test_key = (["--secret-key", TEST_KEY + ".key", "--allow-test-key"], TEST_KEY + ".pub")

        def served_as(name):
            def change(product, _):
                product.files[name] = product.files.pop("main.7z")
                product.components[0]["downLoadUrl"] = name
                product.save()
            return change

        def extra_file(name):
            def change(product, _):
                product.files[name] = {"copy": "portal_config.json"}
                product.components[0]["introduceVideoUrl"] = name
                product.save()
            return change

        def link(name, target):
            return lambda product, _: os.symlink(target, os.path.join(product.content, *name.split("/")))

        def copy_through_link_to_root(product, _):
            os.symlink("/", os.path.join(product.content, "root"))
            product.files["shadow.txt"] = {"copy": "root/etc/shadow"}
            product.components[0]["introduceVideoUrl"] = "shadow.txt"
            product.save()

        def git_folder(product, _):
            os.makedirs(os.path.join(product.content, "main", ".git"))
            write(os.path.join(product.content, "main", ".git", "config"), b"[core]\n")

        def two_faults(product, _):
            del product.components[0]["resourceUrl"]
            product.files["extra.7z"]["level"] = 12
            product.save()

        def root_array(product, _):
            product.save([product.components])

        def working_folder(_, www):
            shutil.rmtree(www)
            os.makedirs(os.path.join(www, "src"))
            os.makedirs(os.path.join(www, ".git"))
            write(os.path.join(www, "src", "main.c"), b"int main;\n")

        nothing = lambda product, www: None  # noqa: E731
        own = self.own_key()
        plain = (["--secret-key", self.plain_secret], self.plain_public)
        linked = (["--secret-key", self.linked_key, "--password-file", self.password_file], self.public_key)

        def installer(path):
            return ["--installers", os.path.join(self.scratch, "installers"), "--installer", "installer.exe=" + path]

        # (title, change to the product or the served folder, key, options, exit code, messages);
        # options may hold publish()'s own arguments as a dict.
        return [
            ("--www a working folder with a base URL without path", working_folder, test_key,
             [{"base_url": "http://127.0.0.1:1/"}], 1, ["holds files publish.py did not make"]),
            ("wrong password", nothing, (own[0][:2] + ["--password-file", os.path.join(self.scratch, "wrong")], own[1]),
             [], 1, ["the key check failed: minisign could not sign"]),
            ("forgotten --program", nothing, test_key, [{"program": False}], 1,
             ["files 'launch.7z': program 'Portal.exe' not given with --program"]),
            ("Ctrl-C while packing", nothing, test_key, [{"sevenzip": self.interrupting_7zz}], 130,
             ["interrupted: nothing was replaced"]),
            ("a link to /etc/passwd in a package folder", link("main/passwd", "/etc/passwd"), test_key, [], 1,
             ["content:main/passwd is a link"]),
            ("a copy through a link to /", copy_through_link_to_root, test_key, [], 1, ["content:root is a link"]),
            ("a .git folder in a package folder", git_folder, test_key, [], 1,
             ["content:main/.git: a .git folder is never published"]),
            ("a blank in a served name", served_as("main package.7z"), test_key, [], 1, ["served names use only"]),
            ("# in a served name", served_as("main#1.7z"), test_key, [], 1, ["served names use only"]),
            ("? in a served name", served_as("main?.7z"), test_key, [], 1, ["served names use only"]),
            ("% in a served name", served_as("main%20.7z"), test_key, [], 1, ["served names use only"]),
            ("a served X.minisig", extra_file("main.7z.minisig"), test_key, [], 1, ["clashes with the signatures"]),
            ("a served packages/widgets_config.nivo", extra_file("packages/widgets_config.nivo"), test_key, [], 1,
             ["clashes with the manifest"]),
            ("a description whose root is an array", root_array, test_key, [], 1, ["root must be an object"]),
            ("two faults in the description, both named", two_faults, test_key, [], 1,
             ["component 1 (Main): 'resourceUrl' is missing", "files 'extra.7z': \"level\" must be 0 to 9"]),
            ("--password on the command line", nothing, test_key, ["--password", PASSWORD], 2,
             ["unknown option(s) --password (values are not shown)"]),
            ("an abbreviated option", nothing, test_key, ["--password-f", self.password_file], 2,
             ["unknown option(s) --password-f"]),
            ("a real secret key without a password", nothing, plain, [], 1, ["the secret key has no password"]),
            ("a link to a key in a git work tree", nothing, linked, [], 1, ["lies in the git work tree"]),
            ("an installer with another key", nothing, own, installer(self.other_key_installer), 1,
             ["does not carry the release's public key"]),
            ("an installer with the TEST key in a real release", nothing, own, installer(self.both_keys_installer), 1,
             ["carries the sample's TEST key"]),
            ("an installer with the TEST key alone", nothing, own, installer(self.test_key_installer), 1,
             ["carries the sample's TEST key"]),
            ("a dry run", nothing, test_key, ["--dry-run"], 0,
             ["changes against the release replaced: 0 added, 0 removed, 0 changed", "dry run: nothing replaced"]),
        ]

    def test_each_misuse_is_refused_and_leaves_the_served_folder_as_it_was(self):
        write(os.path.join(self.scratch, "wrong"), PASSWORD.upper().encode())
        for title, change, (key_options, public_key), options, code, messages in self.cases():
            with self.subTest(title):
                product = ProductOfFolders(fx.scratch_folder("publish-misuse-product"))
                around = fx.scratch_folder("publish-misuse")
                www = os.path.join(around, "www")
                shutil.copytree(self.template, www, symlinks=True)
                change(product, www)
                before = tree_state(around)
                arguments = {k: v for o in options if isinstance(o, dict) for k, v in o.items()}
                options = [o for o in options if not isinstance(o, dict)]
                result = product.publish(www, public_key, key_options + options,
                                         {"NIVORA_MINISIGN_PASSWORD": "", "NIVORA_MINISIGN_SECRET_KEY": ""},
                                         **arguments)
                self.assertEqual(code, result.returncode, result.stdout + result.stderr)
                for message in messages:
                    self.assertIn(message, result.stdout + result.stderr)
                self.assertNotIn(PASSWORD, result.stdout + result.stderr, "an argument was echoed")
                self.assertEqual(before, tree_state(around), "the folders changed")


class AtomicRelease(unittest.TestCase):
    """A release replaced by the next: the summary says what changed, the marker and nothing
    else is added, and the bytes and modes do not depend on the umask."""

    def publish(self, product, www, umask=None, extra=()):
        result = product.publish(www, TEST_KEY + ".pub", ["--secret-key", TEST_KEY + ".key", "--allow-test-key"]
                                 + list(extra), umask=umask)
        self.assertEqual(0, result.returncode, result.stderr)
        return result

    def test_the_next_release_replaces_the_last_and_the_summary_names_the_changes(self):
        product = ProductOfFolders(fx.scratch_folder("publish-atomic-product"))
        around = fx.scratch_folder("publish-atomic")
        www = os.path.join(around, "www")
        self.publish(product, www)
        os.makedirs(os.path.join(product.content, "main", "App", "empty", "inner"))
        write(os.path.join(product.content, "main", "App", "core.ini"), b"[core]\nversion=2\n")
        product.files["notes.json"] = product.files.pop("portal_config.json")
        product.components[0]["configUrl"] = product.components[0]["smallEnableImgUrl"] = "notes.json"
        product.save()
        result = self.publish(product, www)
        self.assertIn("changes against the release replaced: 1 added, 1 removed, 2 changed", result.stdout)
        for line in ("  added notes.json", "  removed portal_config.json", "  changed main.7z",
                     "  changed " + fx.MANIFEST):
            self.assertIn(line + "\n", result.stdout)
        self.assertIn("main.7z: empty folder content:main/App/empty dropped", result.stderr)
        self.assertEqual(["www"], os.listdir(around), "nothing left beside the served folder")
        folder = os.path.join(www, "release")
        self.assertEqual(sorted(["extra.7z", "launch.7z", "main.7z", "notes.json", fx.MANIFEST]),
                         sorted(os.path.basename(f) for f in signed_files(folder)))
        self.assertTrue(os.path.isfile(os.path.join(folder, MARKER)))

    def test_release_time_is_the_manifest_signature_and_no_file_is_signed_before_it(self):
        product = ProductOfFolders(fx.scratch_folder("publish-times-product"))
        www = fx.scratch_folder("publish-times")
        result = self.publish(product, www)
        folder = os.path.join(www, "release")
        release_time = signature_timestamp(os.path.join(folder, fx.MANIFEST))
        self.assertIn("release time: %d (" % release_time, result.stdout)
        manifest_signed = os.stat(os.path.join(folder, fx.MANIFEST + ".minisig")).st_mtime_ns
        for path in signed_files(folder):
            self.assertGreaterEqual(signature_timestamp(path), release_time, path)
            if not path.endswith(fx.MANIFEST):
                self.assertGreater(os.stat(path + ".minisig").st_mtime_ns, manifest_signed, "signed before the manifest")

    def test_the_umask_changes_neither_bytes_nor_modes(self):
        product = ProductOfFolders(fx.scratch_folder("publish-umask-product"))
        served = {}
        for umask in (0o022, 0o077):
            www = fx.scratch_folder("publish-umask-%o" % umask)
            self.publish(product, www, umask=umask)
            folder = os.path.join(www, "release")
            served[umask] = {os.path.relpath(p, folder): read(p) for p in signed_files(folder)}
            for parent, subfolders, names in os.walk(folder):
                for name in names:
                    self.assertEqual(0o644, stat.S_IMODE(os.stat(os.path.join(parent, name)).st_mode), name)
                for name in subfolders:
                    self.assertEqual(0o755, stat.S_IMODE(os.stat(os.path.join(parent, name)).st_mode), name)
        self.assertEqual(served[0o022], served[0o077])


class ChildEnvironment(unittest.TestCase):
    """The key's password reaches no program the tool runs; the offline installers are built
    with the release time as the oldest manifest time they accept."""

    def test_7zz_git_and_cmake_see_no_password_and_cmake_gets_the_release_time(self):
        scratch = fx.scratch_folder("publish-children")
        product = ProductOfFolders(fx.scratch_folder("publish-children-product"))
        keys = os.path.join(scratch, "keys")
        os.makedirs(keys)
        public_key, secret_key = make_key(keys, PASSWORD)
        records, fakes = os.path.join(scratch, "records"), os.path.join(scratch, "bin")
        os.makedirs(records)
        os.makedirs(fakes)
        www = os.path.join(scratch, "www")
        record = '#!/bin/sh\nenv > "%s/$(basename "$0").env"\n' % records
        sevenzip = write_script(os.path.join(fakes, "7zz"), record + 'exec "%s" "$@"\n' % shutil.which(fx.SEVENZIP))
        write_script(os.path.join(fakes, "git"), record + 'PATH=/usr/bin:/bin exec git "$@"\n')
        # The offline build stops at cmake, having written down what it was given and the
        # manifest signature of the release being built beside the served folder.
        write_script(os.path.join(fakes, "cmake"), record + 'printf "%%s\\n" "$@" > "%s/cmake.args"\n'
                     'cat "%s"/.release.publishing-*/%s.minisig > "%s/manifest.minisig"\nexit 1\n'
                     % (records, www, fx.MANIFEST, records))
        result = product.publish(www, public_key, ["--secret-key", secret_key, "--installers",
                                                   os.path.join(scratch, "installers"),
                                                   "--offline", "x86_64-w64-mingw32"],
                                 {"NIVORA_MINISIGN_PASSWORD": PASSWORD, "NIVORA_MINISIGN_SECRET_KEY": "",
                                  "PATH": fakes + os.pathsep + os.environ["PATH"]}, sevenzip=sevenzip)
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertIn("the offline installers could not be built", result.stderr)
        self.assertFalse(os.path.exists(www), "a failed release leaves nothing, not even the folders it made")
        for program in ("7zz", "git", "cmake"):
            environment = read(os.path.join(records, program + ".env")).decode()
            self.assertNotIn(PASSWORD, environment, program)
        signature = read(os.path.join(records, "manifest.minisig")).decode()
        release_time = re.search(r"timestamp:(\d+)", signature).group(1)
        self.assertIn("-DNIVORA_MIN_MANIFEST_TIME=" + release_time, read(os.path.join(records, "cmake.args")).decode())


class LargeSizes(unittest.TestCase):
    def test_sizes_of_2_gib_and_more_are_text(self):
        served = manifest_writer.ServedFiles("unused", BASE_URL, {"a.7z": (1 << 31) - 1, "b.7z": 1 << 31,
                                                                 "c.7z": 5 << 30})
        written = [served.unpacked_size(name) for name in ("a.7z", "b.7z", "c.7z")]
        self.assertEqual([(1 << 31) - 1, "2147483648", "5368709120"], written)
        self.assertEqual([(1 << 31) - 1, 1 << 31, 5 << 30], [fx.manifest_size(size) for size in written])


class PublisherKeySetting(unittest.TestCase):
    """The configure's rules for NIVORA_PUBLISHER_KEY, run as the script the build includes."""

    def configure(self, *settings):
        return fx.run([CMAKE] + ["-D" + s for s in settings]
                      + ["-P", os.path.join(fx.SOURCE, "cmake", "publisher_key.cmake")])

    def test_release_builds_need_a_key_that_parses(self):
        test_key = key_line(TEST_KEY + ".pub")
        with open(TEST_KEY + ".pub", encoding="ascii") as f:
            key_file = f.read()
        cases = [
            ("test build without key", ["NIVORA_BUILD_TESTS=ON"], 0, "devconfig honoured: ON"),
            ("build without tests, no key", ["NIVORA_BUILD_TESTS=OFF"], 1, "empty in a release build"),
            ("build.sh's i686 build, no key", ["NIVORA_BUILD_TESTS=ON", "NIVORA_RELEASE_BUILD=ON"], 1,
             "empty in a release build"),
            ("no key, unverified on purpose", ["NIVORA_BUILD_TESTS=OFF", "NIVORA_ALLOW_UNVERIFIED=ON"], 0,
             "devconfig honoured: OFF"),
            ("a key line", ["NIVORA_BUILD_TESTS=OFF", "NIVORA_PUBLISHER_KEY=" + test_key], 0, "TEST key"),
            ("a whole key file", ["NIVORA_BUILD_TESTS=OFF", "NIVORA_PUBLISHER_KEY=" + key_file], 0,
             "devconfig honoured: ON"),
            ("a cut key line", ["NIVORA_BUILD_TESTS=OFF", "NIVORA_PUBLISHER_KEY=" + test_key[:-4]], 1,
             "not a minisign public key line"),
            ("not Ed", ["NIVORA_BUILD_TESTS=OFF", "NIVORA_PUBLISHER_KEY=" + "QW" + test_key[2:]], 1,
             "not a minisign public key line"),
        ]
        for title, settings, code, message in cases:
            with self.subTest(title):
                result = self.configure(*settings)
                self.assertEqual(code, result.returncode, result.stdout + result.stderr)
                self.assertIn(message, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
