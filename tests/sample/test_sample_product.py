#!/usr/bin/env python3
"""The sample product the build generates: a manifest the installer can read, whose
addresses, md5s, sizes and process names agree with real, testable 7z packages; and the
generator's handling of other base URLs and of faulty descriptions."""

import hashlib
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_fixture as fx  # noqa: E402

STANDARD_KEYS = ["id", "appPath", "widgetver", "name", "desc", "md5", "unzipSize",
                 "secondAppName", "thirdAppName", "downLoadUrl", "smallEnableImgUrl",
                 "introduceVideoUrl", "configUrl"]
SPECIAL_KEYS = {
    "Main": ["resourceUrl", "browserVer", "browserUnzipSize", "browserUrl",
             "launchVer", "launchUnzipSize", "launchUrl"],
    "WallPaper": ["defaultPaperUrl", "defaultPaperUnzipSize"],
}


def md5_of(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


class BuiltSample(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(fx.SAMPLE_PRODUCT, fx.MANIFEST), "rb") as f:
            cls.raw = f.read()
        cls.manifest = json.loads(cls.raw.decode("utf-8"))
        cls.base = fx.SAMPLE_BASE_URL
        cls.by_app = {e["appPath"]: e for e in cls.manifest}

    def file(self, url):
        return fx.local_path(fx.SAMPLE_PRODUCT, self.base, url)

    def test_manifest_is_an_array_of_the_expected_components(self):
        self.assertFalse(self.raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        self.assertEqual(["Main", "WallPaper", "Fadeout", "Dock"], [e["appPath"] for e in self.manifest])
        ids = [e["id"] for e in self.manifest]
        self.assertEqual(len(ids), len(set(ids)))
        self.assertTrue(all(isinstance(i, int) and i > 0 for i in ids))

    def test_each_element_has_its_keys_in_reading_order(self):
        for element in self.manifest:
            with self.subTest(element["appPath"]):
                expected = STANDARD_KEYS + SPECIAL_KEYS.get(element["appPath"], [])
                self.assertEqual(expected, list(element))
                for key in ("name", "desc", "widgetver"):
                    self.assertTrue(element[key], key)

    def test_every_address_names_a_served_file_under_a_unique_name(self):
        names = {}
        for element in self.manifest:
            for key, url in fx.url_keys_of(element):
                with self.subTest(element["appPath"], key=key):
                    self.assertTrue(url.startswith(self.base), url)
                    self.assertTrue(os.path.isfile(self.file(url)), url)
                    name = url.rsplit("/", 1)[-1]
                    self.assertEqual(names.setdefault(name, url), url, "last segment used twice")

    def test_md5_and_unpacked_sizes_match_the_packages(self):
        for element in self.manifest:
            with self.subTest(element["appPath"]):
                package = self.file(element["downLoadUrl"])
                self.assertEqual(md5_of(package), element["md5"])
                self.assertEqual(sum(size for _, size, _, _ in fx.listing(package)), fx.manifest_size(element["unzipSize"]))
        sized = [("Main", "browserUrl", "browserUnzipSize"), ("Main", "launchUrl", "launchUnzipSize"),
                 ("WallPaper", "defaultPaperUrl", "defaultPaperUnzipSize")]
        for app, url_key, size_key in sized:
            with self.subTest(app, key=size_key):
                package = self.file(self.by_app[app][url_key])
                self.assertEqual(sum(s for _, s, _, _ in fx.listing(package)), fx.manifest_size(self.by_app[app][size_key]))

    def test_packages_pass_the_integrity_test_and_filter_their_programs(self):
        packages = sorted({self.file(url) for e in self.manifest for key, url in fx.url_keys_of(e)
                           if url.endswith(".7z")})
        self.assertEqual(8, len(packages))
        for package in packages:
            with self.subTest(os.path.basename(package)):
                result = fx.run([fx.SEVENZIP, "t", package])
                self.assertEqual(0, result.returncode, result.stdout + result.stderr)
                for path, _, _, method in fx.listing(package):
                    if path.endswith(".exe"):
                        self.assertIn("BCJ", method, path)

    def test_layout_of_the_special_packages(self):
        def paths(app, key):
            return {p for p, _, folder, _ in fx.listing(self.file(self.by_app[app][key])) if not folder}
        cases = [
            ("Main", "launchUrl", {"Portal.exe"}),
            ("Main", "downLoadUrl", {"Refresher.exe", "Main/core.ini"}),
            ("Main", "browserUrl", {"Browser/webshell.exe", "Browser/browser.ini"}),
            ("WallPaper", "defaultPaperUrl", {"default_paper/theme.nivo", "default_paper/paper.png"}),
            ("Fadeout", "downLoadUrl", {"Fadeout/Fadeout.exe", "Fadeout/fadeout.ini"}),
            ("Dock", "downLoadUrl", {"Dock/Dock.exe", "Dock/dock.ini"}),
        ]
        for app, key, expected in cases:
            with self.subTest(app, key=key):
                self.assertEqual(expected, paths(app, key))

    def test_every_named_process_is_a_program_of_the_product(self):
        programs = set()
        for element in self.manifest:
            for _, url in fx.url_keys_of(element):
                if url.endswith(".7z"):
                    programs |= {p.rsplit("/", 1)[-1] for p, _, _, _ in fx.listing(self.file(url))
                                 if p.endswith(".exe")}
        for element in self.manifest:
            names = [n for key in ("secondAppName", "thirdAppName")
                     for n in element[key].split(",") if n]
            with self.subTest(element["appPath"]):
                self.assertTrue(names)
                self.assertTrue(set(names) <= programs, names)

    def test_icons_are_60_pixel_pngs(self):
        for element in self.manifest:
            with self.subTest(element["appPath"]):
                with open(self.file(element["smallEnableImgUrl"]), "rb") as f:
                    head = f.read(24)
                self.assertEqual(b"\x89PNG\r\n\x1a\n", head[:8])
                self.assertEqual((60, 60), (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")))


class Generator(unittest.TestCase):
    def test_other_base_url_and_repeatable_output(self):
        base = "http://127.0.0.1:18999/nivora/v2/install/"
        first, second = fx.scratch_folder("generator-a"), fx.scratch_folder("generator-b")
        for www, description in ((first, None), (second, fx.DESCRIPTION)):
            result = fx.make_sample(www, base, description)
            self.assertEqual(0, result.returncode, result.stderr)
        folder = os.path.join(first, "nivora", "v2", "install")
        manifest = fx.read_manifest(folder)
        for element in manifest:
            for key, url in fx.url_keys_of(element):
                self.assertTrue(url.startswith(base), url)
        with open(os.path.join(folder, fx.MANIFEST), "rb") as f, \
                open(os.path.join(second, "nivora", "v2", "install", fx.MANIFEST), "rb") as g:
            self.assertEqual(f.read(), g.read(), "same inputs, same packages and manifest")

    def test_faulty_inputs_are_refused(self):
        with open(fx.DESCRIPTION, encoding="utf-8") as f:
            good = json.load(f)

        def unbuilt_address(d):
            d["components"][2]["configUrl"] = "config/missing.json"

        def escaping_path(d):
            d["files"]["../escape.json"] = {"copy": "config/dock_config.json"}

        def unused_file(d):
            d["files"]["config/extra.json"] = {"copy": "config/dock_config.json"}

        def two_files_one_name(d):
            d["files"]["more/dock_config.json"] = {"copy": "config/dock_config.json"}

        def unknown_program(d):
            d["files"]["packages/Dock-2.0.5.0.7z"]["archive"]["Dock/Dock.exe"] = "program:Dock.exe"

        cases = [
            ("base URL without trailing slash", "http://127.0.0.1:1/install", None, "end with '/'"),
            ("base URL without scheme", "127.0.0.1/install/", None, "base URL"),
            ("address the description does not build", None, unbuilt_address, "missing.json"),
            ("path leaving the folder", None, escaping_path, "relative path"),
            ("file no element names", None, unused_file, "extra.json"),
            ("program not given", None, unknown_program, "Dock.exe"),
            ("two files under one name", None, two_files_one_name, "two served files named dock_config.json"),
        ]
        for title, base, change, message in cases:
            with self.subTest(title):
                description = json.loads(json.dumps(good))
                if change:
                    change(description)
                with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False, encoding="utf-8") as d:
                    json.dump(description, d, ensure_ascii=False)
                try:
                    result = fx.make_sample(fx.scratch_folder("generator-fault"),
                                            base or "http://127.0.0.1:1/install/", d.name)
                finally:
                    os.remove(d.name)
                self.assertEqual(1, result.returncode)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
