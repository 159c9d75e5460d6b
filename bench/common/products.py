#!/usr/bin/env python3
"""Products the benchmarks install, made once into a cache folder by the sample generator.

    products.py make KIND CACHE [--sevenzip 7zz]
        builds CACHE/KIND/www/install/ (manifest, packages, images, extra files) unless
        CACHE/KIND/stamp says it is up to date, signs every file that has no signature yet
        with the sample's TEST key (samples/test-key); prints the folder
    products.py serve CACHE/KIND BASE_URL WWW
        lays out WWW/<path of BASE_URL>/ for one run: links to the cached files and their
        signatures, and the manifest with its addresses moved to BASE_URL, signed again
    products.py requests MANIFEST_URL MANIFEST
        the manifest phase's requests in the installer's order, one "GET URL" or
        "HEAD URL" a line: the manifest, then per element its image and its package
        (and for "Main" the Browser and Launch packages)
    products.py plan MANIFEST
        one line per package the installer fetches for a full installation, in its
        order: "URL<TAB>where", where being install, data or resource (the folder the
        package is extracted into)

Kinds:
    manifest   50 components, each with an icon and a small package (the manifest phase)
    whole      277 MiB of packages in 5 components: Main (with its Browser, Launch
               and resource packages), WallPaper (with its default wallpaper), Fadeout,
               Dock and Showcase; Windows binaries, media-like data and text
    solo-10    one component whose package holds 10 MB of incompressible data
    solo-2000  the same with 2000 MB (the memory benchmark; packing it takes a while)

The descriptions follow samples/README.md; tools/sample/make_sample.py builds them with
7zz. The cached addresses start with a placeholder base URL, since every run serves the
product on a port of its own.
"""

import argparse
import fcntl
import json
import os
import shutil
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.normpath(os.path.join(HERE, "..", ".."))
MAKE_SAMPLE = os.path.join(REPOSITORY, "tools", "sample", "make_sample.py")
SAMPLE_CONTENT = os.path.join(REPOSITORY, "samples", "product", "content")
WINE_BINARIES = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
PLACEHOLDER_BASE_URL = "http://nivora-bench.invalid/install/"
MANIFEST_NAME = "widgets_config.nivo"
SIGNATURE_SUFFIX = ".minisig"
# The installers the benchmarks run require this key's signatures, as a release requires
# the publisher's.
TEST_SECRET_KEY = os.path.join(REPOSITORY, "samples", "test-key", "TEST-ONLY-nivora-sample.key")
# Bumped when a kind's recipe changes, so that its cached product is made again.
RECIPE_VERSIONS = {"manifest": "1", "whole": "1", "solo-10": "2", "solo-2000": "2"}
MIB = 1048576


class ContentFolder:
    """Writes the content files of a description and names them as content sources."""

    def __init__(self, folder):
        self.folder = folder
        self.binaries = sorted(os.listdir(WINE_BINARIES)) if os.path.isdir(WINE_BINARIES) else []
        self.next_binary = 0

    def _target(self, relative):
        path = os.path.join(self.folder, *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        return path

    def random(self, relative, size):
        """Incompressible bytes, as video and pictures are."""
        with open(self._target(relative), "wb") as out:
            left = size
            while left > 0:
                block = min(left, 4 * MIB)
                out.write(os.urandom(block))
                left -= block
        return "content:" + relative

    def text(self, relative, size, seed):
        """Log-like text that compresses well."""
        words = ["wallpaper", "render", "frame", "cache", "module", "widget", "shader", "video",
                 "resource", "thread", "timer", "window", "config", "update", "theme", "layer"]
        with open(self._target(relative), "w") as out:
            written, n = 0, seed
            while written < size:
                n = (n * 1103515245 + 12345) & 0x7FFFFFFF
                line = "%08d %s %s=%d %s\n" % (n % 99999999, words[n % 16], words[(n >> 4) % 16],
                                               n % 65536, " ".join(words[(n >> s) % 16] for s in range(8, 20, 3)))
                out.write(line)
                written += len(line)
        return "content:" + relative

    def binaries_of(self, prefix, size):
        """{path in package: source} of real Windows libraries adding up to about size bytes."""
        entries, total = {}, 0
        while total < size and self.binaries:
            name = self.binaries[self.next_binary % len(self.binaries)]
            self.next_binary += 1
            source = os.path.join(WINE_BINARIES, name)
            if not os.path.isfile(source):
                continue
            relative = "binaries/" + name
            target = self._target(relative)
            if not os.path.exists(target):
                shutil.copyfile(source, target)
            entries[prefix + name] = "content:" + relative
            total += os.path.getsize(source)
        return entries

    def copy_sample(self, relative):
        shutil.copyfile(os.path.join(SAMPLE_CONTENT, *relative.split("/")), self._target(relative))
        return relative


def component(id_, app_path, name, package, icon=None, **extra):
    element = {"id": id_, "appPath": app_path, "widgetver": "2.4.0.0", "name": name,
               "desc": name + " (benchmark)", "secondAppName": "", "thirdAppName": "",
               "downLoadUrl": package, "smallEnableImgUrl": icon or "",
               "introduceVideoUrl": "", "configUrl": ""}
    element.update(extra)
    return element


def manifest_description(content):
    components, files = [], {}
    for n in range(1, 51):
        package, icon = "packages/Widget%02d-1.0.%d.7z" % (n, n), "images/widget%02d.png" % n
        components.append(component(n, "Widget%02d" % n, "组件 %d" % n, package, icon))
        files[package] = {"archive": {"Widget%02d/widget.ini" % n:
                                      content.text("widget%02d.ini" % n, 2000, n)}}
        files[icon] = {"icon": "#%02X%02X%02X" % (40 + 4 * n, 200 - 3 * n, 90 + 2 * n)}
    return {"components": components, "files": files}


def whole_description(content):
    c = content
    files = {
        "packages/Main-2.4.0.0.7z": {"archive": dict(
            c.binaries_of("Main/bin/", 24 * MIB),
            **{"Main/core.ini": "content:" + c.copy_sample("main/core.ini"),
               "Main/data/core.pak": c.random("main/core.pak", 16 * MIB),
               "Main/log/changes.txt": c.text("main/changes.txt", 8 * MIB, 1)})},
        "packages/Browser-2.4.0.0.7z": {"archive": dict(
            c.binaries_of("Browser/", 30 * MIB),
            **{"Browser/browser.ini": "content:" + c.copy_sample("browser/browser.ini"),
               "Browser/resources.pak": c.random("browser/resources.pak", 20 * MIB)})},
        "packages/Launch-2.4.0.0.7z": {"archive": c.binaries_of("", 3 * MIB)},
        "packages/MainResource-2.4.0.0.7z": {"archive": {
            "Skins/default/skin.ini": "content:" + c.copy_sample("resource/skin.ini"),
            "Skins/default/background.png": "wallpaper:960x540",
            "Skins/default/animation.bin": c.random("resource/animation.bin", 20 * MIB)}},
        "packages/WallPaper-2.4.0.0.7z": {"archive": dict(
            c.binaries_of("WallPaper/", 10 * MIB),
            **{"WallPaper/wallpaper.ini": "content:" + c.copy_sample("wallpaper/wallpaper.ini"),
               "WallPaper/intro.mp4": c.random("wallpaper/intro.mp4", 60 * MIB)})},
        "packages/DefaultPaper-1.1.0.7z": {"archive": {
            "default_paper/theme.nivo": "content:" + c.copy_sample("default_paper/theme.nivo"),
            "default_paper/paper.png": "wallpaper:1280x720",
            "default_paper/paper.mp4": c.random("default_paper/paper.mp4", 40 * MIB)}},
        "packages/Fadeout-2.4.0.0.7z": {"archive": dict(
            c.binaries_of("Fadeout/", 8 * MIB),
            **{"Fadeout/fadeout.ini": "content:" + c.copy_sample("fadeout/fadeout.ini"),
               "Fadeout/fade.bin": c.random("fadeout/fade.bin", 25 * MIB)})},
        "packages/Dock-2.4.0.0.7z": {"archive": dict(
            c.binaries_of("Dock/", 8 * MIB),
            **{"Dock/dock.ini": "content:" + c.copy_sample("dock/dock.ini"),
               "Dock/icons.bin": c.random("dock/icons.bin", 30 * MIB)})},
        "packages/Showcase-2.4.0.0.7z": {"archive": dict(
            c.binaries_of("Showcase/", 8 * MIB),
            **{"Showcase/gallery.bin": c.random("showcase/gallery.bin", 48 * MIB),
               "Showcase/catalogue.txt": c.text("showcase/catalogue.txt", 12 * MIB, 2)})},
        "images/icon_main.png": {"icon": "#2D6CDF"},
        "images/icon_wallpaper.png": {"icon": "#E0604A"},
        "images/icon_fadeout.png": {"icon": "#7A5BD6"},
        "images/icon_dock.png": {"icon": "#2FA36B"},
        "images/icon_showcase.png": {"icon": "#C9A227"},
        "config/portal_config.json": {"copy": c.copy_sample("config/portal_config.json")},
        "config/dock_config.json": {"copy": c.copy_sample("config/dock_config.json")},
    }
    components = [
        component(1, "Main", "Nivora", "packages/Main-2.4.0.0.7z", "images/icon_main.png",
                  secondAppName="Portal.exe,Refresher.exe", thirdAppName="webshell.exe",
                  configUrl="config/portal_config.json",
                  resourceUrl="packages/MainResource-2.4.0.0.7z",
                  browserVer="2.4.0.0", browserUrl="packages/Browser-2.4.0.0.7z",
                  launchVer="2.4.0.0", launchUrl="packages/Launch-2.4.0.0.7z"),
        component(2, "WallPaper", "动态壁纸", "packages/WallPaper-2.4.0.0.7z",
                  "images/icon_wallpaper.png", secondAppName="Viewer.exe",
                  defaultPaperUrl="packages/DefaultPaper-1.1.0.7z"),
        component(3, "Fadeout", "淡出桌面", "packages/Fadeout-2.4.0.0.7z", "images/icon_fadeout.png",
                  secondAppName="Fadeout.exe"),
        component(4, "Dock", "快捷停靠栏", "packages/Dock-2.4.0.0.7z", "images/icon_dock.png",
                  secondAppName="Dock.exe", configUrl="config/dock_config.json"),
        component(5, "Showcase", "壁纸橱窗", "packages/Showcase-2.4.0.0.7z",
                  "images/icon_showcase.png", secondAppName="Showcase.exe"),
    ]
    return {"components": components, "files": files}


def solo_description(content, mib):
    """One component; incompressible data in parts of at most 250 MB, packed like the
    other products (7zz's default level: LZMA2 with a 32 MB dictionary, in blocks that
    the decoder may unpack on two threads)."""
    entries, left, part = {}, mib * MIB, 0
    while left > 0:
        size = min(left, 250 * MIB)
        part += 1
        entries["Solo/media%02d.bin" % part] = content.random("solo/media%02d.bin" % part, size)
        left -= size
    package = "packages/Solo-%d.7z" % mib
    return {"components": [component(1, "Solo", "单个组件", package)],
            "files": {package: {"archive": entries}}}


KINDS = {
    "manifest": manifest_description,
    "whole": whole_description,
    "solo-10": lambda content: solo_description(content, 10),
    "solo-2000": lambda content: solo_description(content, 2000),
}


def make(kind, cache, sevenzip):
    os.makedirs(cache, exist_ok=True)
    # Two benchmarks started together must not make the same product at once.
    with open(os.path.join(cache, kind + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return make_locked(kind, cache, sevenzip)


def sign(paths):
    """Signs the files in one minisign run (the TEST key has no password)."""
    for start in range(0, len(paths), 200):
        subprocess.run(["minisign", "-S", "-s", TEST_SECRET_KEY, "-m"] + paths[start:start + 200],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def sign_unsigned(www):
    """Products cached before the installer checked signatures get theirs here, once."""
    unsigned = []
    for folder, _, names in os.walk(www):
        for name in names:
            path = os.path.join(folder, name)
            if (name != MANIFEST_NAME and not name.endswith(SIGNATURE_SUFFIX)
                    and not os.path.isfile(path + SIGNATURE_SUFFIX)):
                unsigned.append(path)
    if unsigned:
        sign(sorted(unsigned))


def make_locked(kind, cache, sevenzip):
    www = make_product(kind, cache, sevenzip)
    sign_unsigned(www)
    return www


def make_product(kind, cache, sevenzip):
    folder = os.path.join(cache, kind)
    stamp = os.path.join(folder, "stamp")
    www = os.path.join(folder, "www")
    if os.path.isfile(stamp) and open(stamp).read().strip() == RECIPE_VERSIONS[kind]:
        return www
    shutil.rmtree(folder, ignore_errors=True)
    content = ContentFolder(os.path.join(folder, "content"))
    description = KINDS[kind](content)
    with open(os.path.join(folder, "product.json"), "w", encoding="utf-8") as out:
        json.dump(description, out, ensure_ascii=False, indent=2)
    subprocess.run([sys.executable, MAKE_SAMPLE, "--description", os.path.join(folder, "product.json"),
                    "--content", content.folder, "--base-url", PLACEHOLDER_BASE_URL, "--www", www,
                    "--sevenzip", sevenzip], check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(content.folder)  # the packages hold it; large kinds would keep it twice
    with open(stamp, "w") as out:
        out.write(RECIPE_VERSIONS[kind] + "\n")
    return www


def product_folder(www, base_url):
    path = urllib.parse.urlsplit(base_url).path.strip("/")
    return os.path.join(www, *path.split("/")) if path else www


def serve(cached, base_url, www):
    source = product_folder(os.path.join(cached, "www"), PLACEHOLDER_BASE_URL)
    target = product_folder(www, base_url)
    shutil.rmtree(target, ignore_errors=True)  # links only: the cache stays as it is
    os.makedirs(target)
    for name in os.listdir(source):
        if name not in (MANIFEST_NAME, MANIFEST_NAME + SIGNATURE_SUFFIX):
            os.symlink(os.path.join(source, name), os.path.join(target, name))
    with open(os.path.join(source, MANIFEST_NAME), encoding="utf-8") as f:
        text = f.read().replace(PLACEHOLDER_BASE_URL, base_url)
    manifest = os.path.join(target, MANIFEST_NAME)
    with open(manifest, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    # The installer refuses files signed before their manifest: the moved manifest keeps
    # the signing time of the one it replaces.
    sign_keeping_time(manifest, signed_time(os.path.join(source, MANIFEST_NAME)))


def signed_time(path):
    """The timestamp: field of path's signature."""
    with open(path + SIGNATURE_SUFFIX, encoding="utf-8") as f:
        comment = f.read().splitlines()[2].split(": ", 1)[1]
    fields = dict(field.split(":", 1) for field in comment.split("\t") if ":" in field)
    return fields["timestamp"]


def sign_keeping_time(path, timestamp):
    comment = "timestamp:%s\tfile:%s\thashed" % (timestamp, os.path.basename(path))
    subprocess.run(["minisign", "-S", "-s", TEST_SECRET_KEY, "-t", comment, "-m", path],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def requests(manifest_url, manifest):
    with open(manifest, encoding="utf-8") as f:
        elements = json.load(f)
    print("GET " + manifest_url)
    for element in elements:
        if element.get("smallEnableImgUrl"):
            print("GET " + element["smallEnableImgUrl"])
        print("HEAD " + element["downLoadUrl"])
        if element.get("appPath") == "Main":
            print("HEAD " + element["browserUrl"])
            print("HEAD " + element["launchUrl"])


def plan(manifest):
    """The packages of a full installation, in the installer's order of modules."""
    with open(manifest, encoding="utf-8") as f:
        elements = json.load(f)
    modules = []
    for element in elements:
        modules.append((int(element.get("id", 0)), element))
        if element.get("appPath") == "Main":
            modules.append((0, {"downLoadUrl": element["browserUrl"]}))
            modules.append((0, {"downLoadUrl": element["launchUrl"]}))
    modules.sort(key=lambda pair: pair[0])  # stable: Browser and Launch keep their order
    for _, element in modules:
        print("%s\tinstall" % element["downLoadUrl"])
        if element.get("resourceUrl"):
            print("%s\tdata" % element["resourceUrl"])
        if element.get("defaultPaperUrl"):
            print("%s\tresource" % element["defaultPaperUrl"])


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    make_command = commands.add_parser("make")
    make_command.add_argument("kind", choices=sorted(KINDS))
    make_command.add_argument("cache")
    make_command.add_argument("--sevenzip", default="7zz")
    serve_command = commands.add_parser("serve")
    serve_command.add_argument("cached")
    serve_command.add_argument("base_url")
    serve_command.add_argument("www")
    requests_command = commands.add_parser("requests")
    requests_command.add_argument("manifest_url")
    requests_command.add_argument("manifest")
    plan_command = commands.add_parser("plan")
    plan_command.add_argument("manifest")
    args = parser.parse_args(argv)
    if args.command == "make":
        print(make(args.kind, args.cache, args.sevenzip))
    elif args.command == "serve":
        serve(args.cached, args.base_url, args.www)
    elif args.command == "requests":
        requests(args.manifest_url, args.manifest)
    else:
        plan(args.manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
