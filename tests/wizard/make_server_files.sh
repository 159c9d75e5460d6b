#!/usr/bin/env bash
# Files the test server serves to the wizard: component packages made by the Linux 7-Zip
# and component pictures. $1: the test's scratch folder (the server serves $1/www).
set -euo pipefail
www="$1/www"
work="$1/package-sources"
mkdir -p "$www/packages" "$www/images" "$work"
for name in Main Browser Launch WallPaper Dock; do
  mkdir -p "$work/$name/$name"
  printf '%s component of the wizard tests\n' "$name" >"$work/$name/$name/readme.txt"
  # Some body, so that a download held half-way has shown progress.
  head -c 24000 /dev/urandom >"$work/$name/$name/data.bin"
  (cd "$work/$name" && 7zz a -bso0 -bsp0 "$www/packages/$name.7z" "$name" >/dev/null)
done
# A package that is not an archive at all.
printf 'not an archive' >"$www/packages/Broken.7z"
python3 - "$www/images" <<'PY'
import struct, sys, zlib
def png(path, rgb):
    w = h = 60
    rows = b"".join(b"\x00" + bytes(rgb + (255,)) * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    body = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    body += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(path, "wb").write(body)
png(sys.argv[1] + "/wallpaper.png", (230, 120, 40))
png(sys.argv[1] + "/dock.png", (40, 150, 230))
PY
