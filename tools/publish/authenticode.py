"""Authenticode signatures of the installers, made and checked with osslsigncode.

The key's password goes to osslsigncode through a file only this user can read (its
-readpass), never on its command line."""

import os
import shutil
import subprocess
import sys
import tempfile

from errors import PublishError


class Certificate:
    def __init__(self, cert, key, password, ca_file=None, name=None, timestamp_url=None):
        for path in (cert, key):
            if not os.path.isfile(path):
                raise PublishError("no certificate or key file %s" % path)
        self.cert, self.key, self.password = cert, key, password
        self.ca_file, self.name, self.timestamp_url = ca_file, name, timestamp_url
        for warning in warnings_of(self):
            print("publish.py: warning: %s" % warning, file=sys.stderr)


def certificate_names(cert):
    """(subject, issuer) of a PEM or DER certificate, as openssl prints them; None if unreadable."""
    for form in ("PEM", "DER"):
        code, output = run(["openssl", "x509", "-noout", "-inform", form, "-subject", "-issuer",
                            "-nameopt", "RFC2253", "-in", cert])
        lines = dict(line.split("=", 1) for line in output.splitlines() if "=" in line)
        if code == 0 and "subject" in lines and "issuer" in lines:
            return lines["subject"].strip(), lines["issuer"].strip()
    return None


def warnings_of(certificate):
    warnings = []
    names = certificate_names(certificate.cert)
    if names and names[0] == names[1]:
        warnings.append("the Authenticode certificate is self-signed (%s): Windows names no publisher "
                        "for such a signature" % names[0])
    if not certificate.timestamp_url:
        warnings.append("no --timestamp-url: without a time stamp the Authenticode signatures stop "
                        "verifying when the certificate expires")
    return warnings


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.returncode, result.stdout.decode(errors="replace").strip()


def sign_options(certificate, password_file):
    options = ["-certs", certificate.cert, "-key", certificate.key, "-h", "sha256"]
    if password_file:
        options += ["-readpass", password_file]
    if certificate.name:
        options += ["-n", certificate.name]
    if certificate.timestamp_url:
        options += ["-t", certificate.timestamp_url]
    return options


def sign(osslsigncode, certificate, path):
    """Signs path in place (osslsigncode writes a new file; it replaces the old one)."""
    with tempfile.TemporaryDirectory(prefix="nivora-authenticode-") as private:
        password_file = None
        if certificate.password is not None:
            password_file = os.path.join(private, "password")
            descriptor = os.open(password_file, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            with os.fdopen(descriptor, "w", encoding="utf-8") as f:
                f.write(certificate.password)
        signed = os.path.join(private, "signed.exe")
        code, output = run([osslsigncode, "sign"] + sign_options(certificate, password_file)
                           + ["-in", path, "-out", signed])
        if code != 0:
            raise PublishError("osslsigncode could not sign %s: %s" % (path, output))
        shutil.copyfile(signed, path)


def verify(osslsigncode, certificate, path):
    args = [osslsigncode, "verify", "-in", path]
    if certificate.ca_file:
        args += ["-CAfile", certificate.ca_file]
    code, output = run(args)
    if code != 0:
        raise PublishError("Authenticode signature of %s does not verify: %s" % (path, output[-2000:]))


def sign_and_verify(osslsigncode, certificate, path):
    sign(osslsigncode, certificate, path)
    verify(osslsigncode, certificate, path)
