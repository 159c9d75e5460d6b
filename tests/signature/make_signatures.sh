#!/usr/bin/env bash
# Real minisign keys and signatures for the verifier table: two unencrypted throwaway
# key pairs, files of several sizes signed with both algorithms (the legacy one is
# refused), signing times, and signature files broken one way each. Everything lands in SCRATCH/sig.
set -euo pipefail
out="$1/sig"
rm -rf "$out"; mkdir -p "$out"
cd "$out"

minisign -G -W -f -p publisher.pub -s publisher.key >/dev/null
minisign -G -W -f -p stranger.pub -s stranger.key >/dev/null

: > empty.bin
printf 'one small file\n' > small.txt
head -c 262145 /dev/urandom > block_and_one.bin
# Larger than many reading blocks; the prehashed check streams it.
head -c $((48 * 1024 * 1024 + 7)) /dev/urandom > large.bin

sign() {  # sign KEY FILE SIGFILE [minisign options...]
  local key=$1 file=$2 sig=$3; shift 3
  minisign -S -s "$key.key" -m "$file" -x "$sig" "$@" >/dev/null
}
for f in empty.bin small.txt block_and_one.bin large.bin; do
  sign publisher "$f" "$f.ED.minisig"
  sign publisher "$f" "$f.Ed.minisig" -l
done
sign stranger small.txt small.txt.stranger.minisig
sign publisher small.txt small.txt.nofile.minisig -t "timestamp:1"
sign publisher small.txt small.txt.twofiles.minisig -t "$(printf 'file:small.txt\tfile:small.txt')"
# Signing times: a fixed one, none, one that is no number, two.
sign publisher small.txt small.txt.at1000.minisig -t "$(printf 'timestamp:1000\tfile:small.txt\thashed')"
sign publisher small.txt small.txt.notime.minisig -t "$(printf 'file:small.txt\thashed')"
sign publisher small.txt small.txt.badtime.minisig -t "$(printf 'timestamp:10x0\tfile:small.txt')"
sign publisher small.txt small.txt.twotimes.minisig \
    -t "$(printf 'timestamp:1000\ttimestamp:2000\tfile:small.txt')"
# The 64-byte BLAKE2b-512 digest of small.txt: what a prehashed signature covers.
python3 -c 'import hashlib, sys; sys.stdout.buffer.write(hashlib.blake2b(open("small.txt", "rb").read()).digest())' > small.digest

# Variants of the honest small.txt signature; the python edits keep every other byte.
python3 - <<'PY'
import base64
good = open("small.txt.ED.minisig", "rb").read()
lines = good.split(b"\n")  # four lines and the empty rest after the final break
def write(name, data):
    open(name, "wb").write(data)
def line_edit(index, func):
    edited = list(lines)
    edited[index] = func(edited[index])
    return b"\n".join(edited)
write("small.crlf.minisig", good.replace(b"\n", b"\r\n"))
write("small.extra_line.minisig", good + b"untrusted comment: one more\n")
write("small.blank_line.minisig", good + b"\n")
write("small.empty.minisig", b"")
write("small.truncated.minisig", good[: len(good) // 2])
write("small.bad_base64.minisig", line_edit(1, lambda l: l[:10] + b"!" + l[11:]))
write("small.bad_global_base64.minisig", line_edit(3, lambda l: l[:-3] + b"*==" ))
write("small.comment_edited.minisig",
      line_edit(2, lambda l: l.replace(b"timestamp:", b"timestamp:9")))
write("small.no_prefix.minisig", line_edit(2, lambda l: l[len(b"trusted comment: "):]))
# The stranger's signature under the publisher's key id: fails on the signature itself.
stranger = open("small.txt.stranger.minisig", "rb").read().split(b"\n")
publisher_id = base64.b64decode(lines[1])[2:10]
raw = bytearray(base64.b64decode(stranger[1]))
raw[2:10] = publisher_id
stranger[1] = base64.b64encode(bytes(raw))
write("small.stranger_as_publisher.minisig", b"\n".join(stranger))
# The honest signature with its algorithm switched: the prehash is then the wrong message.
raw = bytearray(base64.b64decode(lines[1])); raw[0:2] = b"Ed"
write("small.algorithm_switched.minisig", line_edit(1, lambda l: base64.b64encode(bytes(raw))))
raw[0:2] = b"EX"
write("small.algorithm_unknown.minisig", line_edit(1, lambda l: base64.b64encode(bytes(raw))))
PY
# The same content as small.txt under another name, and small.txt with one byte changed.
cp small.txt renamed.txt
printf 'one small filf\n' > small_changed.txt
# The key file in CRLF and the key line alone.
sed 's/$/\r/' publisher.pub > publisher_crlf.pub
tail -n 1 publisher.pub > publisher.line
