#!/usr/bin/env bash
# Makes the seed archives of the archive mutation suite with real tools: Debian's 7zz
# (7z and zip in every method the installer's engine reads), Wine's cabarc (cab) and xz
# (lzma). The payload is small (four files in two folders), so that ten thousand mutated
# cases stay quick, and fixed, so that the seeds are the same on every run.
#   make_seed_archives.sh SCRATCH   (run by the harness before the test)
set -euo pipefail
out=$1
payload=$out/seed_payload seeds=$out/seeds
mkdir -p "$payload/bin" "$payload/资源" "$seeds"

fail() { echo "make_seed_archives.sh: $*" >&2; exit 1; }

make_payload() {
  printf 'Nivora seed package\r\n' >"$payload/readme.txt"
  : >"$payload/empty.txt"
  # x86-64 code, so that 7z applies its branch filter to the .exe.
  head -c 1024 /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/cabarc.exe >"$payload/bin/tool.exe"
  printf '壁纸\n' >"$payload/资源/说明.txt"
  find "$payload" -exec touch -d '2021-03-04 05:06:07 UTC' {} +
}

# pack NAME [switches...]: the payload in a 7z or zip archive.
pack() {
  local name=$1; shift
  (cd "$payload" && 7zz a -bd -bso0 -bsp0 "$@" "$seeds/$name" ./*)
  [ -s "$seeds/$name" ] || fail "7zz made no $name"
}

make_7z_and_zip() {
  pack 7z_lzma2.7z
  pack 7z_lzma.7z -m0=LZMA
  pack 7z_ppmd.7z -m0=PPMd
  pack 7z_bzip2.7z -m0=BZip2
  pack 7z_deflate.7z -m0=Deflate
  pack 7z_copy_plain_header.7z -m0=Copy -mhc=off
  pack 7z_bcj2.7z -mf=BCJ2
  pack 7z_delta.7z -mf=Delta:4
  pack 7z_not_solid.7z -ms=off
  pack 7z_encrypted.7z -pseed-secret
  pack 7z_encrypted_headers.7z -pseed-secret -mhe=on
  pack zip_deflate.zip -tzip
  pack zip_store.zip -tzip -mx0
  pack zip_deflate64.zip -tzip -mm=Deflate64
  pack zip_bzip2.zip -tzip -mm=BZip2
  pack zip_lzma.zip -tzip -mm=LZMA
  pack zip_zipcrypto.zip -tzip -pseed-secret
  pack zip_aes.zip -tzip -pseed-secret -mem=AES256
}

make_cab() {
  local type
  for type in mszip none; do
    (cd "$payload" && "$NIVORA_WINE64" cabarc.exe -r -p -m "$type" N \
       "Z:${seeds//\//\\}\\cab_$type.cab" readme.txt empty.txt bin 资源 >/dev/null)
    [ -s "$seeds/cab_$type.cab" ] || fail "cabarc made no cab_$type.cab"
  done
}

make_lzma() {
  xz --format=lzma -c "$payload/readme.txt" >"$seeds/readme.lzma"
}

make_payload
make_7z_and_zip
make_cab
make_lzma
ls -l "$seeds" >"$out/seeds.txt"
