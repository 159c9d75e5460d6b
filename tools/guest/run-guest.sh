#!/usr/bin/env bash
# Boots the guest once on <disk> with <job-dir> as its job and brings the results back.
#
#   run-guest.sh <job-dir> <disk> <out-dir> [<time-limit-s>]
#
# <job-dir> holds job.sh (run by the guest's init as root); its /out comes back in
# <out-dir> (emptied first) with console.log (the job's output) and job-rc; the guest's
# serial log is <out-dir>.serial.log, the job's output as it comes <out-dir>.console.log. The guest has no network; it powers itself off when
# the job ends or its time is up, and the host stops it 120 s after that at the latest.
# Exit status: the job's, or 124 when the machine did not come back in time.
# NIVORA_GUEST_IMAGE names the image folder (vmlinuz, initrd.gz); NIVORA_GUEST_CPUS and
# NIVORA_GUEST_MEMORY (MiB) size the machine.
set -euo pipefail
[ $# -ge 3 ] || { sed -n 4p "$0" | sed 's/^# *//' >&2; exit 2; }
job=$(cd "$1" && pwd) disk=$2 out=$3 limit=${4:-3000}
image=${NIVORA_GUEST_IMAGE:?the image folder}
format=raw; case $disk in *.qcow2) format=qcow2 ;; esac
rm -rf "$out" "$out.tar" "$out.disk" "$out.console.log"; mkdir -p "$out"
echo "$limit" > "$job/time-limit"
tar -cf "$out.tar" -C "$job" .
truncate -s 1G "$out.disk"
serial=$out.serial.log
: > "$serial"
start=$SECONDS
# -cpu max,-smap: with SMAP, QEMU 7.2's emulated iret to user mode oopses the guest kernel under Wine.
set +e
timeout -k 10 $((limit + 120)) qemu-system-x86_64 -M pc -accel tcg,thread=multi -cpu max,-smap \
  -smp "${NIVORA_GUEST_CPUS:-2}" -m "${NIVORA_GUEST_MEMORY:-3072}" \
  -nographic -monitor none -nic none -no-reboot -serial file:"$serial" -serial file:"$out.console.log" \
  -kernel "$image/vmlinuz" -initrd "$image/initrd.gz" \
  -append "console=ttyS0 rdinit=/init loglevel=4 mitigations=off panic=5" \
  -drive file="$disk",if=virtio,format=$format,cache=unsafe \
  -drive file="$out.tar",if=virtio,format=raw,readonly=on \
  -drive file="$out.disk",if=virtio,format=raw </dev/null >"$out.qemu.log" 2>&1
qemu_rc=$?
set -e
echo "guest ran $((SECONDS - start)) s (qemu exit $qemu_rc)"
tar -xf "$out.disk" -C "$out" 2>/dev/null || true
rm -f "$out.tar" "$out.disk"
if [ ! -f "$out/job-rc" ]; then
  echo "the guest did not finish its job (qemu exit $qemu_rc); its serial log:" >&2
  tail -n 80 "$serial" >&2
  exit 124
fi
exit "$(cat "$out/job-rc")"
