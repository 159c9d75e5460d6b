#!/usr/bin/env python3
"""The publishing tool (tools/publish): a release whose every file minisign -V accepts under
the right name, and whose tampered files it refuses; keys given by file or environment, and
the keys it refuses; installers signed with Authenticode by a throwaway certificate made with
openssl here, checked with osslsigncode."""

import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_fixture as fx  # noqa: E402

sys.path.insert(0, os.path.join(fx.SOURCE, "tools", "publish"))
import minisign_signing  # noqa: E402
from errors import PublishError  # noqa: E402

PUBLISH = os.path.join(fx.SOURCE, "tools", "publish", "publish.py")
TEST_KEY = os.path.join(fx.SOURCE, "samples", "test-key", "TEST-ONLY-nivora-sample")
BASE_URL = "http://127.0.0.1:1/release/"
PASSWORD = "correct horse battery staple"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def signed_files(folder):
    """Every published file below folder (not the signatures themselves)."""
    return sorted(os.path.join(parent, name) for parent, _, names in os.walk(folder)
                  for name in names if not name.endswith(".minisig"))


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
    """A small product as a team would describe it: packages of whole folders, a copied file."""

    def __init__(self, scratch):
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
                    browserUrl="extra.7z", launchUrl="main.7z", downLoadUrl="main.7z",
                    smallEnableImgUrl="portal_config.json")
        self.description = os.path.join(scratch, "product.json")
        with open(self.description, "w", encoding="utf-8") as f:
            json.dump({"components": [main], "files": {
                "main.7z": {"folder": "main"}, "extra.7z": {"folder": "extra", "level": 9},
                "portal_config.json": {"copy": "portal_config.json"}}}, f, ensure_ascii=False)

    def publish(self, www, public_key, extra=(), env=None):
        return fx.run(["python3", PUBLISH, "--description", self.description, "--content", self.content,
                       "--base-url", BASE_URL, "--www", www, "--sevenzip", fx.SEVENZIP,
                       "--public-key", public_key] + list(extra), env=dict(os.environ, **(env or {})))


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
                self.assertEqual(["extra.7z", "main.7z", "portal_config.json", fx.MANIFEST],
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
        installer = os.path.join(fx.BINARY, "app", "installer.exe")
        cls.installer = installer if os.path.isfile(installer) else os.path.join(fx.SAMPLE_BIN, "Portal.exe")

    def publish(self, ca_file):
        www = fx.scratch_folder("publish-authenticode-www")
        installers = os.path.join(www, "installers")
        options = ["--secret-key", TEST_KEY + ".key", "--allow-test-key", "--installers", installers,
                   "--installer", "installer.exe=" + self.installer,
                   "--cert", self.cert, "--cert-key", self.cert_key, "--cert-ca", ca_file]
        result = self.product.publish(www, TEST_KEY + ".pub", options, {"NIVORA_AUTHENTICODE_PASSWORD": PASSWORD})
        return result, os.path.join(installers, "installer.exe")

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
