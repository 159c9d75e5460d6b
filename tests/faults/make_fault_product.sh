#!/usr/bin/env bash
# Files for the fault tests: the pipeline tests' product (served under www/install), plus
#   packages/bulk.7z  a package of many files, large enough for ten cut points; its
#                     content stays under faults/bulk so that every installed file can be
#                     compared with what was packed
#   packages/small.7z a package of about 300 KB (content under faults/small) for the
#                     small drive
#   faults/bulk_published.7z  a copy of bulk.7z, for tests that serve another one
#   faults/bulk_corrupt.7z    bulk.7z with one byte changed in its last quarter
# and, last, a 1 MiB tmpfs mapped as a Wine drive letter ($1/small_disk.txt names
# it, or says why there is none). $1: the test's scratch folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
bash "$here/../pipeline/make_product.sh" "$scratch"

www="$scratch/www/install/packages"
faults="$scratch/faults"
mkdir -p "$faults/bulk/Bulk/data/nested" "$faults/bulk/Bulk/壁纸" "$faults/small/Small"

bulk="$faults/bulk/Bulk"
head -c 700000 /dev/urandom >"$bulk/data/blob.bin"
head -c 65536 /dev/urandom >"$bulk/data/nested/exact64k.bin"
: >"$bulk/data/empty.txt"
seq 1 40000 >"$bulk/numbers.txt"
printf '[bulk] version=1.0\r\n' >"$bulk/bulk.ini"
printf '动态壁纸的说明\n' >"$bulk/壁纸/说明.txt"
head -c 300000 /dev/urandom >"$faults/small/Small/small.bin"
printf '[small]\n' >"$faults/small/Small/small.ini"

for name in bulk small; do
  (cd "$faults/$name" && 7zz a -t7z -bd -bso0 "$www/$name.7z" ./* >/dev/null)
  (cd "$www" && md5sum "$name.7z") >>"$scratch/product/md5sums.txt"
done

cp "$www/bulk.7z" "$faults/bulk_published.7z"
cp "$www/bulk.7z" "$faults/bulk_corrupt.7z"
python3 - "$faults/bulk_corrupt.7z" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[len(data) * 3 // 4] ^= 0x5A
open(path, "wb").write(bytes(data))
PY

# The mount's watcher waits for our parent (the test run) to end, so it must be our
# parent's child: exec keeps the process.
exec bash "$here/../net/mount_small_disk.sh" "$scratch"
