#!/usr/bin/env bash
# Makes the archives that archive_tests unpacks, with real tools: Debian's 7zz (7z and
# zip), xz (lzma), Wine's cabarc (cab), 7-Zip's own lzma encoder built from the engine's
# source (lzma and lzma86) and Python's zipfile for names no archiver writes.
#   make_fixtures.sh SCRATCH   (run by the harness before the test)
# Environment: NIVORA_SEVENZIP_SOURCE (the 7-Zip source tree), NIVORA_ARCHIVE_TOOLS (a
# folder where the encoder is built once and kept), NIVORA_WINE64 and the Wine session.
set -euo pipefail
out=$1
payload=$out/payload archives=$out/archives crafted=$out/crafted_src
mkdir -p "$payload" "$archives" "$crafted"

fail() { echo "make_fixtures.sh: $*" >&2; exit 1; }

# 7-Zip's LZMA console encoder (its -f86 switch writes lzma86), built with the host
# compiler (its MinGW makefile does not build from Linux).
lzma_encoder() {
  local tools=${NIVORA_ARCHIVE_TOOLS:?} src=${NIVORA_SEVENZIP_SOURCE:?}
  mkdir -p "$tools"
  (
    flock 9
    if [ ! -x "$tools/lzma" ]; then
      make -s -C "$src/CPP/7zip/Bundles/LzmaCon" -f makefile.gcc -j2 O="$tools/obj" \
        CFLAGS_WARN_WALL= >"$tools/build.log" 2>&1 || { cat "$tools/build.log" >&2; exit 1; }
      cp "$tools/obj/lzma" "$tools/lzma"
    fi
  ) 9>"$tools/.lock"
  echo "$tools/lzma"
}

# The package: text, an x64 executable (so 7z applies its branch filters), binary data,
# nested and empty folders, a Chinese name; one fixed time on everything.
make_payload() {
  mkdir -p "$payload/bin" "$payload/sub/deep" "$payload/emptydir" "$payload/资源"
  printf 'Nivora package readme\r\n' >"$payload/readme.txt"
  cp /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/cabarc.exe "$payload/bin/tool.exe"
  head -c 300000 /dev/urandom >"$payload/sub/blob.bin"
  seq 1 20000 >"$payload/sub/deep/numbers.txt"
  printf '壁纸说明\n' >"$payload/资源/说明.txt"
  find "$payload" -exec touch -d '2021-03-04 05:06:07 UTC' {} +
}

# 7z a NAME [switches...]: the payload in a 7z or zip archive.
pack() {
  local name=$1; shift
  (cd "$payload" && 7zz a -bd -bso0 -bsp0 "$@" "$archives/$name" ./*)
}

# Fails unless 7-Zip lists METHOD among the archive's methods.
expect_method() {
  7zz l -slt "$archives/$1" | grep -q "^Method = .*$2" || fail "$1 does not use $2"
}

make_7z_and_zip() {
  pack 7z_default.7z;            expect_method 7z_default.7z 'BCJ LZMA2'
  pack 7z_mx9.7z -mx9;           expect_method 7z_mx9.7z BCJ2
  pack 7z_lzma.7z -m0=LZMA;      expect_method 7z_lzma.7z LZMA
  pack 7z_ppmd.7z -m0=PPMd;      expect_method 7z_ppmd.7z PPMD
  pack 7z_bzip2.7z -m0=BZip2;    expect_method 7z_bzip2.7z BZip2
  pack 7z_deflate.7z -m0=Deflate; expect_method 7z_deflate.7z Deflate
  pack 7z_deflate64.7z -m0=Deflate64; expect_method 7z_deflate64.7z Deflate64
  pack 7z_delta.7z -mf=Delta:4;  expect_method 7z_delta.7z Delta
  pack 7z_arm64.7z -mf=ARM64;    expect_method 7z_arm64.7z ARM64
  pack 7z_copy.7z -m0=Copy;      expect_method 7z_copy.7z Copy
  pack zip_deflate.zip -tzip;    expect_method zip_deflate.zip Deflate
  pack zip_store.zip -tzip -mx0; expect_method zip_store.zip Store
  pack zip_deflate64.zip -tzip -mm=Deflate64; expect_method zip_deflate64.zip Deflate64
  pack zip_bzip2.zip -tzip -mm=BZip2; expect_method zip_bzip2.zip BZip2
  pack zip_lzma.zip -tzip -mm=LZMA; expect_method zip_lzma.zip LZMA
  pack encrypted.7z -pnivora-secret;          expect_method encrypted.7z 7zAES
  pack encrypted_headers.7z -pnivora-secret -mhe=on
  pack encrypted.zip -tzip -pnivora-secret;   expect_method encrypted.zip ZipCrypto
}

make_cab() {
  # cabarc takes Windows paths; it runs in the payload folder of the Wine session.
  (cd "$payload" && "$NIVORA_WINE64" cabarc.exe -r -p -m mszip N \
     "Z:${archives//\//\\}\\pkg.cab" readme.txt bin sub 资源 >/dev/null)
  [ -s "$archives/pkg.cab" ] || fail "cabarc made no cabinet"
  expect_method pkg.cab MSZip
}

make_lzma() {
  local encoder; encoder=$(lzma_encoder)
  xz --format=lzma -c "$payload/bin/tool.exe" >"$archives/xz.lzma"
  "$encoder" e "$payload/bin/tool.exe" "$archives/sdk.lzma" >/dev/null
  "$encoder" e "$payload/bin/tool.exe" "$archives/sdk.lzma86" -f86 >/dev/null
  7zz a -bd -bso0 -bsp0 -si "$archives/stdin.7z" <"$payload/readme.txt"  # an item without a path
  [ "$(head -c1 "$archives/sdk.lzma86" | od -An -tu1 | tr -d ' ')" = 1 ] || fail "no x86 filter in lzma86"
}

# Archives that must fail: a stored 7z with one data byte changed, bytes of no format.
make_damaged() {
  pack corrupt.7z -m0=Copy -mhc=off
  python3 - "$archives/corrupt.7z" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
data[32 + 8] ^= 0xFF  # inside the first stored file, just after the signature header
open(path, 'wb').write(data)
PY
  head -c 8192 /dev/urandom >"$archives/unknown.bin"
  # An item whose stored name is empty, beside a normal one.
  python3 - "$archives/empty_name.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo(''), 'no name\n')
    z.writestr('ok.txt', 'ok\n')
PY
}

# A file three 100-character folders deep, and a file whose folder a test blocks.
make_paths() {
  local deep=$crafted/long/$(printf 'a%.0s' {1..100})/$(printf 'b%.0s' {1..100})/$(printf 'c%.0s' {1..100})
  mkdir -p "$deep"; printf 'deep\n' >"$deep/file.txt"
  (cd "$crafted/long" && 7zz a -bd -bso0 -bsp0 "$archives/long_path.7z" ./*)
  mkdir -p "$crafted/blocked/sub"; printf 'blocked\n' >"$crafted/blocked/sub/file.txt"
  (cd "$crafted/blocked" && 7zz a -bd -bso0 -bsp0 "$archives/blocked.7z" sub/file.txt)
}

# Item names that climb out of the destination, in zip (Python) and 7z (7zz) archives;
# each archive also holds a harmless "ok.txt".
make_escapes() {
  python3 - "$archives" <<'PY'
import sys, zipfile
out = sys.argv[1]
names = {
    'up': '../x_up.txt', 'back': '..\\x_back.txt', 'drive': 'C:\\x_drive.txt',
    'drive_relative': 'C:x_drive_relative.txt', 'absolute': '/x_absolute.txt',
    'unc': '\\\\server\\share\\x_unc.txt', 'device': '\\\\?\\C:\\x_device.txt',
    'middle': 'ok/../../x_middle.txt', 'deep_up': 'a/b/../../../x_deep_up.txt',
}
# Made on Unix (backslash is a name character there) and, "_dos", on a DOS/Windows host
# whose backslashes 7-Zip reads as separators.
for host, suffix in ((3, ''), (0, '_dos')):
    for case, name in names.items():
        with zipfile.ZipFile(f'{out}/escape_{case}{suffix}.zip', 'w') as z:
            z.writestr('ok.txt', 'ok\n')
            item = zipfile.ZipInfo(name)
            item.create_system = host
            z.writestr(item, 'escaped\n')
PY
  local work=$crafted/escape/inner
  mkdir -p "$work"; printf 'ok\n' >"$work/ok.txt"
  printf 'escaped\n' >"$crafted/escape/x_up.txt"
  printf 'escaped\n' >"$work/..\\x_back.txt"
  printf 'escaped\n' >"$work/C:\\x_drive.txt"
  (cd "$work" &&
   7zz a -bd -bso0 -bsp0 -spf "$archives/escape_up.7z" ok.txt ../x_up.txt &&
   7zz a -bd -bso0 -bsp0 "$archives/escape_back.7z" ok.txt '..\x_back.txt' &&
   7zz a -bd -bso0 -bsp0 "$archives/escape_drive.7z" ok.txt 'C:\x_drive.txt' &&
   7zz a -bd -bso0 -bsp0 -spf "$archives/escape_absolute.7z" ok.txt "$crafted/escape/x_up.txt")
  7zz l -slt "$archives/escape_up.7z" | grep -q '^Path = \.\./x_up.txt' || fail "7zz dropped the ../ name"
}

make_payload
make_7z_and_zip
make_cab
make_lzma
make_damaged
make_paths
make_escapes
