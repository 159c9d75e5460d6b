#!/usr/bin/env bash
# A small multi-component product for the pipeline tests, packed by the Linux 7-Zip:
# the install server's files (packages, extra files) under www/install, which the test
# server then serves; broken variants and the md5 list under product/; and the same
# product as an embedded package for the local package mode.
set -euo pipefail
scratch="$1"
www="$scratch/www/install"
product="$scratch/product"
work="$product/work"
mkdir -p "$www/packages" "$www/cfg/a" "$www/cfg/b" "$product" "$work"

# pack NAME FILE=CONTENT-SOURCE...: a 7z package of the given files (paths inside it).
pack() {
  local name=$1; shift
  local dir="$work/$name"
  rm -rf "$dir"; mkdir -p "$dir"
  local entry path source
  for entry in "$@"; do
    path=${entry%%=*} source=${entry#*=}
    mkdir -p "$dir/$(dirname "$path")"
    case "$source" in
      random:*) head -c "${source#random:}" /dev/urandom > "$dir/$path" ;;
      *) printf '%s\n' "$source" > "$dir/$path" ;;
    esac
  done
  (cd "$dir" && 7zz a -t7z -bd -bso0 "$www/packages/$name.7z" ./* >/dev/null)
}

pack main "Main/core.ini=[core] version=2.0.1" "Refresher.exe=random:3000"
pack browser "Browser/browser.ini=[browser] engine=90" "Browser/webshell.exe=random:2000"
pack launch "Portal.exe=random:4000"
pack wallpaper "WallPaper/wallpaper.ini=[wallpaper] fps=30" "WallPaper/Viewer.exe=random:2500"
pack dock "Dock/dock.ini=[dock] edge=bottom"
pack fadeout "Fadeout/fadeout.ini=[fadeout] ms=300"
pack mainres "Skins/default/skin.ini=[skin] name=default"
pack defaultpaper "default_paper/theme.nivo={\"theme\": \"default\"}" "default_paper/paper.png=random:1500"
# Larger than the first bytes the tests let through before dropping a connection.
pack alpha "Alpha/alpha.ini=[alpha]" "Alpha/alpha.bin=random:40000"
pack beta "Beta/beta.ini=[beta]" "Beta/beta.bin=random:40000"
pack gamma "Gamma/gamma.ini=[gamma]" "Gamma/gamma.bin=random:40000"

printf '{"portal": true}\n' > "$www/cfg/portal_config.json"
printf '{"dock": "bottom"}\n' > "$www/cfg/dock_config.json"
printf 'from a\n' > "$www/cfg/a/settings.json"
printf 'from b\n' > "$www/cfg/b/settings.json"
# A name holding backslashes, as a hostile manifest may address it.
printf 'escaped?\n' > "$www/cfg/evil\\..\\..\\escape.json"

(cd "$www/packages" && md5sum ./*.7z | sed 's#  \./#  #') > "$product/md5sums.txt"

# Broken variants: beta with one byte changed (same size), and a wallpaper package that
# is no archive at all (another size).
cp "$www/packages/beta.7z" "$product/beta_corrupt.7z"
python3 - "$product/beta_corrupt.7z" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[len(data) // 2] ^= 0xFF
open(path, "wb").write(bytes(data))
PY
head -c 777 /dev/urandom > "$product/wallpaper_broken.7z"

# The embedded package: the manifest (addresses lead nowhere) and every file it names
# at the top level. The second one gives WallPaper a wrong md5.
md5_of() { md5sum "$www/packages/$1.7z" | cut -d' ' -f1; }
local_manifest() {
  local wallpaper_md5=$1
  cat <<JSON
[
  {"id": "1", "appPath": "Main", "widgetver": "3.1.0", "name": "Nivora", "md5": "$(md5_of main)",
   "downLoadUrl": "http://127.0.0.1:1/install/packages/main.7z",
   "configUrl": "http://127.0.0.1:1/install/cfg/portal_config.json",
   "resourceUrl": "http://127.0.0.1:1/install/packages/mainres.7z",
   "browserVer": "90.0", "browserUrl": "http://127.0.0.1:1/install/packages/browser.7z",
   "launchVer": "3.1.0", "launchUrl": "http://127.0.0.1:1/install/packages/launch.7z"},
  {"id": "2", "appPath": "WallPaper", "widgetver": "1.1", "md5": "$wallpaper_md5",
   "downLoadUrl": "http://127.0.0.1:1/install/packages/wallpaper.7z",
   "defaultPaperUrl": "http://127.0.0.1:1/install/packages/defaultpaper.7z"},
  {"id": "3", "appPath": "Dock", "widgetver": "0.5", "md5": "$(md5_of dock | tr a-f A-F)",
   "downLoadUrl": "http://127.0.0.1:1/install/packages/dock.7z",
   "configUrl": "http://127.0.0.1:1/install/cfg/dock_config.json"}
]
JSON
}
make_local_package() {
  local name=$1 wallpaper_md5=$2
  local dir="$work/local_$name"
  rm -rf "$dir"; mkdir -p "$dir"
  local_manifest "$wallpaper_md5" > "$dir/widgets_config.nivo"
  for package in main browser launch wallpaper dock mainres defaultpaper; do
    cp "$www/packages/$package.7z" "$dir/"
  done
  cp "$www/cfg/portal_config.json" "$www/cfg/dock_config.json" "$dir/"
  (cd "$dir" && 7zz a -t7z -bd -bso0 "$product/$name.7z" ./* >/dev/null)
  cp "$dir/widgets_config.nivo" "$product/$name.manifest"
}
make_local_package local "$(md5_of wallpaper)"
make_local_package local_bad_md5 "$(md5_of dock)"
rm -rf "$work"
