#!/usr/bin/env bash
# Makes the two archives of the extraction benchmark once, with Debian's 7zz:
#   big.7z    ~500 MB LZMA2: incompressible data, Windows executables and generated text
#   small.7z  20,000 small files (text and binary) in 200 folders
# and for each a manifest "FILES BYTES" of what it unpacks to.
#   make_data.sh CACHE_FOLDER
set -euo pipefail
cache=$1
work=$cache/src
rm -rf "$work"; mkdir -p "$work/big/random" "$work/big/binaries" "$work/big/text" "$work/small"

# Counts and bytes of the regular files below a folder.
manifest() { find "$1" -type f -printf '%s\n' | awk '{ n++; s += $1 } END { print n, s }'; }

# 400 MB that LZMA2 cannot shrink (stored chunks: the decoder mostly copies).
for i in $(seq -w 1 16); do head -c 25M /dev/urandom >"$work/big/random/part$i.bin"; done

# ~200 MB of real executables and libraries (compressible about 3:1, BCJ-filtered).
budget=$((200 * 1048576))
for f in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*; do
  size=$(stat -c %s "$f")
  [ "$size" -le "$budget" ] || break
  cp "$f" "$work/big/binaries/"; budget=$((budget - size))
done

# ~150 MB of log-like text.
python3 - "$work/big/text" <<'PY'
import random, sys
rng = random.Random(7)
words = ['wallpaper', 'render', 'frame', 'cache', 'module', 'widget', 'download', 'install',
         'resource', 'thread', 'timer', 'window', 'config', 'update', 'shader', 'video']
for part in range(6):
    with open(f'{sys.argv[1]}/log{part}.txt', 'w') as out:
        written = 0
        while written < 25 * 1048576:
            line = '2024-%02d-%02d %02d:%02d:%02d %s %s=%d %s\n' % (
                rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59),
                rng.randint(0, 59), rng.choice(['INFO', 'WARN', 'DEBUG']), rng.choice(words),
                rng.randint(0, 99999), ' '.join(rng.choice(words) for _ in range(rng.randint(2, 9))))
            out.write(line)
            written += len(line)
PY

# 20,000 files of 200 B to 8 KB, two in three text.
python3 - "$work/small" <<'PY'
import os, random, sys
rng = random.Random(11)
for folder in range(200):
    path = os.path.join(sys.argv[1], 'dir%03d' % folder)
    os.makedirs(path)
    for item in range(100):
        size = rng.randint(200, 8192)
        if item % 3 == 2:
            data = os.urandom(size)
            name = 'item%03d.bin' % item
        else:
            data = (' '.join('%x' % rng.getrandbits(24) for _ in range(size // 7 + 1)))[:size].encode()
            name = 'item%03d.txt' % item
        with open(os.path.join(path, name), 'wb') as out:
            out.write(data)
PY

(cd "$work/big" && 7zz a -t7z -bd -bso0 -bsp0 -m0=LZMA2 -mx1 "$cache/big.7z.part" ./*)
(cd "$work/small" && 7zz a -t7z -bd -bso0 -bsp0 "$cache/small.7z.part" ./*)
manifest "$work/big" >"$cache/big.manifest"
manifest "$work/small" >"$cache/small.manifest"
mv "$cache/big.7z.part" "$cache/big.7z"
mv "$cache/small.7z.part" "$cache/small.7z"
rm -rf "$work"
