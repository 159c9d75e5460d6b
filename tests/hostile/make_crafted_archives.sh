#!/usr/bin/env bash
# Makes archives whose one item climbs out of the destination folder, beside a harmless
# "ok.txt", in every format the extractor reads items from by name:
#   zip  Python's zipfile, stored as made on DOS (backslashes are separators) and on Unix
#   7z   7zz with a placeholder name of the same length, header left uncompressed; the
#        name's UTF-16 bytes are then replaced and both header CRCs made right again
#   cab  Wine's cabarc with a placeholder name, replaced in the file entry (cab headers
#        carry no checksum)
# Every archive is checked to list the hostile name with 7zz afterwards.
#   make_crafted_archives.sh SCRATCH   (run by the harness before the test)
set -euo pipefail
out=$1/crafted
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
exec python3 "$here/craft_archives.py" "$out"
