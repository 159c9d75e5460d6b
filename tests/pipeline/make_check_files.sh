#!/usr/bin/env bash
# Files of several sizes (empty, one byte, around the reading block, larger) and their
# MD5 as the Linux md5sum computes it, for the package check.
set -euo pipefail
out="$1/check_files"
mkdir -p "$out"
cd "$out"
: > empty.bin
head -c 1 /dev/urandom > one.bin
head -c 262144 /dev/urandom > block.bin
head -c 262145 /dev/urandom > block_and_one.bin
head -c 700000 /dev/urandom > large.bin
md5sum ./*.bin | sed 's#  \./#  #' > md5sums.txt
