#!/usr/bin/env bash
# The whole install of the shipped i686 installer.exe against the x86_64 one, both in the same
# emulated 64-bit machine (tools/guest): from the installer's start, through the module and
# folder pages, until the complete page shows, installing the sample product from the
# guest's loopback. Both installers are builds without test programs, with the sample's TEST
# key, for the end-to-end ports (tools/guest/build-installer.sh); they alternate, --rounds
# times each, in one boot. Prints each time, the medians and the ratio i686 / x86_64.
#
#   bench/guest/run.sh [--rounds N]       (default 2)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
rounds=2
[ "${1:-}" = --rounds ] && rounds=${2:?}
out=$repo/build/guest/bench
image=$("$repo/tools/guest/build-image.sh")
i686=$("$repo/tools/guest/build-installer.sh" i686-w64-mingw32)
x86_64=$("$repo/tools/guest/build-installer.sh" x86_64-w64-mingw32)
args=()
for _ in $(seq "$rounds"); do args+=(--bench-installer "i686=HOST:$i686" --bench-installer "x86_64=HOST:$x86_64"); done
"$repo/tools/guest/prepare-job.sh" "$out/job" "$repo/build/guest/i686-w64-mingw32" "$i686" "${args[@]}" bench
rm -f "$out/disk.qcow2"
qemu-img create -q -f qcow2 -b "$image/root.img" -F raw "$out/disk.qcow2"
set +e
NIVORA_GUEST_IMAGE=$image "$repo/tools/guest/run-guest.sh" "$out/job" "$out/disk.qcow2" "$out/result" 3000
rc=$?
set -e
rm -f "$out/disk.qcow2"
grep -h '^BENCH \|^CASE ' "$out/result/console.log" || true
[ $rc -eq 0 ] || { tail -n 80 "$out/result/console.log" "$out/result.serial.log"; exit 1; }
python3 - "$out/result/bench/bench.json" <<'PY'
import json, statistics, sys
times = json.load(open(sys.argv[1]))
by = {name: [s for n, s in times if n == name] for name, _ in times}
med = {name: statistics.median(v) for name, v in by.items()}
for name, v in by.items():
    print("%-7s whole install in the guest: median %.1f s of %s" % (name, med[name], v))
print("ratio i686 / x86_64: %.2f" % (med["i686"] / med["x86_64"]))
PY
