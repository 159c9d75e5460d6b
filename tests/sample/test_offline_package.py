#!/usr/bin/env python3
"""The offline package (tools/offline/pack_product.py): the manifest and every file it
names, at the top level under the last segment of its address, refusing products the
installer could not use; and the PE resource reader (tools/offline/pe_resource.py) that
checks the built installers, on real 32- and 64-bit executables."""

import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_fixture as fx  # noqa: E402


def pack(folder, package):
    return fx.run(["python3", fx.PACK, folder, package, "--sevenzip", fx.SEVENZIP])


def extracted(package, folder):
    fx.run([fx.SEVENZIP, "x", "-y", "-o" + folder, package], check=True)
    return sorted(os.listdir(folder))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class OfflinePackage(unittest.TestCase):
    def expected_files(self, manifest):
        """{name in the package: source file} as the installer will look them up."""
        files = {fx.MANIFEST: os.path.join(fx.SAMPLE_PRODUCT, fx.MANIFEST)}
        for element in manifest:
            for _, url in fx.url_keys_of(element):
                files[url.rsplit("/", 1)[-1]] = fx.local_path(fx.SAMPLE_PRODUCT, fx.SAMPLE_BASE_URL, url)
        return files

    def test_packs_the_manifest_and_every_named_file_at_top_level(self):
        scratch = fx.scratch_folder("offline-pack")
        flat = os.path.join(scratch, "flat")
        os.makedirs(flat)
        expected = self.expected_files(fx.read_manifest(fx.SAMPLE_PRODUCT))
        for name, source in expected.items():
            shutil.copyfile(source, os.path.join(flat, name))
        for title, folder in (("served layout", fx.SAMPLE_PRODUCT), ("flat folder", flat)):
            with self.subTest(title):
                package = os.path.join(scratch, title.replace(" ", "-") + ".7z")
                result = pack(folder, package)
                self.assertEqual(0, result.returncode, result.stderr)
                self.assertGreaterEqual(os.path.getsize(package), 10240)
                out = os.path.join(scratch, title.replace(" ", "-"))
                self.assertEqual(sorted(expected), extracted(package, out))
                for name, source in expected.items():
                    self.assertEqual(read(source), read(os.path.join(out, name)), name)
        self.assertEqual(read(os.path.join(scratch, "served-layout.7z")),
                         read(os.path.join(scratch, "flat-folder.7z")), "same files, same package")

    def test_unusable_products_are_refused(self):
        sample = fx.read_manifest(fx.SAMPLE_PRODUCT)
        main_package = sample[0]["downLoadUrl"]

        def element(**keys):
            return dict({"id": 9, "appPath": "Extra", "downLoadUrl": main_package}, **keys)

        cases = [
            ("missing file", sample + [element(configUrl=fx.SAMPLE_BASE_URL + "config/none.json")],
             "no file in"),
            ("two files under one name", sample + [element(configUrl=fx.SAMPLE_BASE_URL + "images/icon_dock.png",
                                                           smallEnableImgUrl=fx.SAMPLE_BASE_URL + "x/icon_dock.png")],
             "share the name"),
            ("address with a query", sample + [element(configUrl=main_package + "?v=2")], "query"),
            ("address naming a folder", sample + [element(configUrl=fx.SAMPLE_BASE_URL + "config/")], "file name"),
            ("address leaving the folder", sample + [element(configUrl="http://h/../../etc/passwd")], "leaves"),
            ("root not an array", {"appPath": "Main"}, "not an array"),
            ("package below the size that marks an embedded package", [], "at least 10240"),
        ]
        for title, manifest, message in cases:
            with self.subTest(title):
                scratch = fx.scratch_folder("offline-fault")
                folder = os.path.join(scratch, "install")
                shutil.copytree(fx.SAMPLE_PRODUCT, folder)
                os.makedirs(os.path.join(folder, "x"))
                shutil.copyfile(os.path.join(folder, "images", "icon_main.png"),
                                os.path.join(folder, "x", "icon_dock.png"))
                with open(os.path.join(folder, fx.MANIFEST), "w", encoding="utf-8") as f:
                    json.dump(manifest, f, ensure_ascii=False)
                result = pack(folder, os.path.join(scratch, "package.7z"))
                self.assertEqual(1, result.returncode)
                self.assertIn(message, result.stderr)


class PeResource(unittest.TestCase):
    """Executables made here with windres and both MinGW compilers."""

    def build(self, folder, triple, payload):
        source = os.path.join(folder, "main.c")
        with open(source, "w") as f:
            f.write("int main(void) { return 0; }\n")
        with open(os.path.join(folder, "payload.bin"), "wb") as f:
            f.write(payload)
        with open(os.path.join(folder, "res.rc"), "w") as f:
            f.write('114 RCDATA "payload.bin"\n1 24 "payload.bin"\n')
        exe = os.path.join(folder, triple + ".exe")
        subprocess.run([triple + "-windres", "res.rc", "-O", "coff", "-o", "res.o"], cwd=folder, check=True)
        subprocess.run([triple + "-gcc", "-o", exe, "main.c", "res.o"], cwd=folder, check=True)
        return exe

    def test_reads_rcdata_114_from_pe32_and_pe32_plus(self):
        payload = bytes(range(256)) * 50
        for triple in ("i686-w64-mingw32", "x86_64-w64-mingw32"):
            with self.subTest(triple):
                folder = fx.scratch_folder("pe-" + triple)
                exe = self.build(folder, triple, payload)
                out = os.path.join(folder, "out.bin")
                result = fx.run(["python3", fx.PE_RESOURCE, exe, "--out", out,
                                 "--equals", os.path.join(folder, "payload.bin")])
                self.assertEqual(0, result.returncode, result.stderr)
                self.assertEqual(payload, read(out))
                other = os.path.join(folder, "other.bin")
                with open(other, "wb") as f:
                    f.write(payload[:-1] + b"\0")
                self.assertEqual(1, fx.run(["python3", fx.PE_RESOURCE, exe, "--equals", other]).returncode)
                missing = fx.run(["python3", fx.PE_RESOURCE, exe, "--id", "115"])
                self.assertEqual(1, missing.returncode)
                self.assertIn("no resource 115 of type 10", missing.stderr)

    def test_missing_resource_and_non_pe_files_fail(self):
        portal = os.path.join(fx.SAMPLE_BIN, "Portal.exe")
        cases = [
            ([portal, "--type", "24", "--id", "1"], 0, "bytes"),
            ([portal], 1, "no resource of type 10"),
            ([fx.DESCRIPTION], 1, "not a PE file"),
        ]
        for args, code, message in cases:
            with self.subTest(args):
                result = fx.run(["python3", fx.PE_RESOURCE] + args)
                self.assertEqual(code, result.returncode)
                self.assertIn(message, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
