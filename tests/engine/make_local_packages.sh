#!/usr/bin/env bash
# Fixtures of the local package tests, made with the Linux 7-Zip: packages like the
# one an offline installer embeds (the manifest and every file it names, at the
# archive's top level), one without a manifest and one that is no archive at all.
set -euo pipefail
out="$1/fixtures"
mkdir -p "$out/package" "$out/no_manifest"
cd "$out/package"
# Addresses lead nowhere: the local mode must not fetch any of them.
cat > widgets_config.nivo <<'JSON'
[
  {"id": "1", "appPath": "Main", "widgetver": "2.0.2", "name": "核心",
   "downLoadUrl": "http://127.0.0.1:1/install/packages/Main.7z",
   "resourceUrl": "", "secondAppName": "Portal.exe,Refresher.exe",
   "browserVer": "90.0", "browserUnzipSize": 777, "browserUrl": "http://127.0.0.1:1/b/Browser.7z",
   "launchVer": "3", "launchUnzipSize": "888", "launchUrl": "http://127.0.0.1:1/l/Launch.7z"},
  {"id": "2", "appPath": "WallPaper", "widgetver": "1.1",
   "downLoadUrl": "http://127.0.0.1:1/install/packages/WallPaper.7z",
   "smallEnableImgUrl": "http://127.0.0.1:1/img/wallpaper.png",
   "introduceVideoUrl": "http://127.0.0.1:1/video/wallpaper.mp4",
   "configUrl": "http://127.0.0.1:1/cfg/wallpaper.ini",
   "defaultPaperUrl": "http://127.0.0.1:1/paper/deep/path/paper.7z",
   "defaultPaperUnzipSize": "123"},
  {"id": "3", "appPath": "Dock", "widgetver": "0.5",
   "downLoadUrl": "http://127.0.0.1:1/install/packages/Dock.7z",
   "smallEnableImgUrl": "", "configUrl": ""}
]
JSON
head -c 3000 /dev/urandom > Main.7z
head -c 1234 /dev/urandom > Browser.7z
head -c 4321 /dev/urandom > WallPaper.7z
head -c 999 /dev/urandom > paper.7z
head -c 640 /dev/urandom > wallpaper.png
printf '[wallpaper]\r\nfps=30\r\n' > wallpaper.ini
head -c 16384 /dev/urandom > filler.bin  # keeps the archive above the embedding threshold
# Launch.7z and Dock.7z are missing on purpose.
7zz a -t7z -bd -bso0 "$out/local.7z" ./* >/dev/null

cd "$out/no_manifest"
head -c 16384 /dev/urandom > Main.7z
7zz a -t7z -bd -bso0 "$out/no_manifest.7z" ./* >/dev/null

head -c 20000 /dev/urandom > "$out/not_an_archive.bin"
