#!/usr/bin/env bash
# A release signed by its publisher, and what a man in the middle brings instead.
# The pipeline tests' product (make_product.sh) is served under www/install with its
# pictures and a manifest whose addresses name the release's host, which the tests reach
# through the test server as their HTTP proxy (the man in the middle). Every served
# file is signed by minisign with the publisher's throwaway key; www/attack holds the
# attacker's files: his own manifest and package signed with his own key, a package
# with one byte changed, a malformed picture and a truncated signature.
set -euo pipefail
scratch="$1"
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../pipeline/make_product.sh" "$scratch"
www="$scratch/www/install"
attack="$scratch/www/attack"
keys="$scratch/keys"
host="http://install.nivora.invalid/install"
mkdir -p "$www/img" "$attack/own" "$attack/changed" "$keys"

minisign -G -W -f -p "$keys/publisher.pub" -s "$keys/publisher.key" >/dev/null
minisign -G -W -f -p "$keys/stranger.pub" -s "$keys/stranger.key" >/dev/null

# png FILE R G B: a real 8 x 8 picture of one colour.
png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
path, r, g, b = sys.argv[1], *map(int, sys.argv[2:5])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes([r, g, b]) * 8 for _ in range(8))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
}
png "$www/img/wallpaper.png" 40 90 200
png "$www/img/dock.png" 200 90 40

md5_of() { md5sum "$1" | cut -d' ' -f1; }
# manifest DOCK_MD5: the release's manifest; Fadeout's publisher gives no md5, so only
# the signature stands between its package and the install folder.
manifest() {
  cat <<JSON
[
  {"id": "1", "appPath": "Main", "widgetver": "2.0.1", "name": "Nivora", "md5": "$(md5_of "$www/packages/main.7z")",
   "unzipSize": 1000, "downLoadUrl": "$host/packages/main.7z",
   "configUrl": "$host/cfg/portal_config.json", "resourceUrl": "$host/packages/mainres.7z",
   "browserVer": "90.0", "browserUrl": "$host/packages/browser.7z",
   "launchVer": "2.0.1", "launchUrl": "$host/packages/launch.7z"},
  {"id": "2", "appPath": "WallPaper", "widgetver": "1.1", "md5": "$(md5_of "$www/packages/wallpaper.7z")",
   "unzipSize": 1000, "downLoadUrl": "$host/packages/wallpaper.7z",
   "smallEnableImgUrl": "$host/img/wallpaper.png", "defaultPaperUrl": "$host/packages/defaultpaper.7z"},
  {"id": "3", "appPath": "Dock", "widgetver": "0.5", "md5": "$1",
   "unzipSize": 1000, "downLoadUrl": "$host/packages/dock.7z",
   "smallEnableImgUrl": "$host/img/dock.png", "configUrl": "$host/cfg/dock_config.json"},
  {"id": "4", "appPath": "Fadeout", "widgetver": "0.3", "md5": "",
   "unzipSize": 1000, "downLoadUrl": "$host/packages/fadeout.7z"}
]
JSON
}
manifest "$(md5_of "$www/packages/dock.7z")" > "$www/widgets_config.nivo"

sign() {  # sign KEY FILE...: FILE.minisig beside each, minisign's default comment
  local key=$1; shift
  minisign -S -s "$keys/$key.key" -m "$@" >/dev/null
}
mapfile -t served < <(find "$www" -type f ! -name '*.minisig' ! -name '*\\*' | sort)
sign publisher "${served[@]}"

# (a) his own manifest, naming his own package, both signed with his own key.
mkdir -p "$scratch/evil/Evil"
printf 'his code\n' > "$scratch/evil/Evil/evil.txt"
(cd "$scratch/evil" && 7zz a -t7z -bd -bso0 "$attack/own/evil.7z" ./* >/dev/null)
cat > "$attack/own/widgets_config.nivo" <<JSON
[{"id": "1", "appPath": "Main", "widgetver": "6.6.6", "name": "Nivora",
  "downLoadUrl": "$host/packages/evil.7z"}]
JSON
sign stranger "$attack/own/widgets_config.nivo" "$attack/own/evil.7z"

# (c) one byte of Dock's and of Fadeout's package changed; a manifest with Dock's new md5.
for name in dock fadeout; do
  python3 - "$www/packages/$name.7z" "$attack/changed/$name.7z" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x01
open(sys.argv[2], "wb").write(bytes(data))
PY
done
manifest "$(md5_of "$attack/changed/dock.7z")" > "$attack/changed/widgets_config.nivo"

# (e) a malformed picture; (f) the extra file's signature cut in half.
printf '\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\xff\xff\xff\xff' > "$attack/malformed.png"
sig="$www/cfg/dock_config.json.minisig"
head -c $(( $(stat -c %s "$sig") / 2 )) "$sig" > "$attack/dock_config.json.minisig"

# The release's signing time, as the honest manifest's trusted comment gives it.
release_time=$(sed -n 's/^trusted comment: timestamp:\([0-9]*\).*/\1/p' "$www/widgets_config.nivo.minisig")
[ -n "$release_time" ] || { echo "no timestamp in the manifest's signature" >&2; exit 1; }
printf '%s\n' "$release_time" > "$keys/release_time"

# release DIR VERSION TIME: the same packages as an older release 2.0.0 of the product
# (its Dock picture another colour), served under DIR and signed with minisign at TIME.
release() {
  local dir="$scratch/www/$1" time=$3
  rm -rf "$dir"; mkdir -p "$dir"
  cp -r "$www/packages" "$www/cfg" "$www/img" "$dir/"
  find "$dir" -name '*.minisig' -delete
  png "$dir/img/dock.png" 90 200 40
  sed -e "s|$host/|http://install.nivora.invalid/$1/|g" -e 's/"widgetver": "2.0.1"/"widgetver": "'"$2"'"/' \
      "$www/widgets_config.nivo" > "$dir/widgets_config.nivo"
  local file
  while IFS= read -r file; do
    minisign -S -s "$keys/publisher.key" -m "$file" \
        -t "$(printf 'timestamp:%s\tfile:%s\thashed' "$time" "$(basename "$file")")" >/dev/null
  done < <(find "$dir" -type f ! -name '*.minisig' ! -name '*\\*')
}
# (g) yesterday's release, validly signed then; (h) the same release signed again after
# today's, as a publisher rolls back.
release old 2.0.0 $((release_time - 86400))
release rollback 2.0.0 $((release_time + 60))

# (i) the 64-byte BLAKE2b-512 digest of Dock's extra file under its name, with the file's
# prehashed signature relabelled as a legacy one (which covers the file itself).
python3 - "$www/cfg/dock_config.json" "$attack/dock_config.digest" <<'PY'
import hashlib, sys
open(sys.argv[2], "wb").write(hashlib.blake2b(open(sys.argv[1], "rb").read()).digest())
PY
python3 - "$www/cfg/dock_config.json.minisig" "$attack/dock_config.digest.minisig" <<'PY'
import base64, sys
lines = open(sys.argv[1], "rb").read().split(b"\n")
raw = bytearray(base64.b64decode(lines[1])); raw[0:2] = b"Ed"
lines[1] = base64.b64encode(bytes(raw))
open(sys.argv[2], "wb").write(b"\n".join(lines))
PY

# (j) Fadeout's honest signature, 64 MiB long: its untrusted comment (which nothing
# signs) padded out.
python3 - "$www/packages/fadeout.7z.minisig" "$attack/fadeout.huge.minisig" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\n")
lines[0] += b"x" * (64 * 1024 * 1024)
open(sys.argv[2], "wb").write(b"\n".join(lines))
PY
