#!/usr/bin/env bash
# The shipped (i686) installer.exe end to end in an emulated 64-bit machine: builds the guest
# image if needed (build-image.sh), the i686 installer for the end-to-end ports with the
# sample's TEST key and the sample programs, boots the guest once and runs the fresh, resume
# and large cases there (tests/guest/guest_cases.py). Screenshots and logs come back to
# build/guest/result/<case>/. A failure prints the guest's serial log and Wine's output.
#
#   check-guest.sh [case...]        (default: fresh resume large)
#
# NIVORA_GUEST_TRIPLE=x86_64-w64-mingw32 runs the same cases with the x86_64 installer (a
# check of the cases themselves in the guest; CI runs the i686 one).
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
here=$repo/tools/guest
cases=("$@"); [ ${#cases[@]} -gt 0 ] || cases=(fresh resume large)
out=$repo/build/guest
mkdir -p "$out"
t0=$SECONDS

image=$("$here/build-image.sh")
echo "guest image: $image (ready after $((SECONDS - t0)) s)"
triple=${NIVORA_GUEST_TRIPLE:-i686-w64-mingw32}
installer=$("$here/build-installer.sh" "$triple")

args=()
for c in "${cases[@]}"; do
  if [ "$c" = large ]; then
    python3 "$repo/tests/guest/make_large_product.py" --build-dir "$out/$triple" \
      --base-url http://127.0.0.1:18390/install/ --www "$out/large-www" --work "$out/large-work" >/dev/null
    args+=(--large-www "HOST:$out/large-www")
  fi
done
"$here/prepare-job.sh" "$out/job" "$out/$triple" "$installer" "${args[@]}" "${cases[@]}"
rm -f "$out/disk.qcow2"
qemu-img create -q -f qcow2 -b "$image/root.img" -F raw "$out/disk.qcow2"
t1=$SECONDS
set +e
NIVORA_GUEST_IMAGE=$image "$here/run-guest.sh" "$out/job" "$out/disk.qcow2" "$out/result" "${NIVORA_GUEST_TIME_LIMIT:-3000}"
rc=$?
set -e
rm -f "$out/disk.qcow2"
echo "guest run took $((SECONDS - t1)) s"
grep -h '^CASE ' "$out/result/console.log" 2>/dev/null || true
if [ $rc -ne 0 ]; then
  echo "=== the guest's serial log ($out/result.serial.log)"; tail -n 100 "$out/result.serial.log"
  echo "=== the guest job's output ($out/result/console.log)"; tail -n 300 "$out/result/console.log" 2>/dev/null
  for f in "$out"/result/*/world/*.log; do
    [ -f "$f" ] || continue
    echo "=== Wine's output: ${f#$out/}"; tail -n 80 "$f"
  done
  echo "guest check FAILED (exit $rc); screenshots and logs in $out/result/"
  exit 1
fi
echo "guest check passed; screenshots in $out/result/*/screenshots/"
