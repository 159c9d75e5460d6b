#!/usr/bin/env bash
# Prepares a small drive for the disk-full test: a 1 MiB tmpfs mapped as a free Wine
# drive letter. Writes the drive ("R:") to $1/small_disk.txt, or "unavailable: why"
# when it cannot (the test then skips). The mount and the drive letter are removed
# as soon as the test run that called us (our parent, run-test.sh) ends, however it ends.
set -u
scratch=$1
marker=$scratch/small_disk.txt
unavailable() { echo "unavailable: $*" >"$marker"; exit 0; }

[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX/dosdevices" ] || unavailable "no Wine prefix with dosdevices"
[ "$(id -u)" = 0 ] || unavailable "mounting a tmpfs needs root"
mountpoint=$(mktemp -d "${TMPDIR:-/tmp}/nivora-small-disk.XXXXXX") || unavailable "no temporary folder"
if ! error=$(mount -t tmpfs -o size=1m,mode=0777 nivora-small-disk "$mountpoint" 2>&1); then
  rmdir "$mountpoint"
  unavailable "mount failed: $error"
fi

letter=
for candidate in r s t u v w x y; do
  # ln refuses an existing link, so two tests preparing at once never share a letter.
  if ln -s "$mountpoint" "$WINEPREFIX/dosdevices/$candidate:" 2>/dev/null; then
    letter=$candidate
    break
  fi
done
cleanup="rm -f '$WINEPREFIX/dosdevices/$letter:'; umount -l '$mountpoint'; rmdir '$mountpoint'"
if [ -z "$letter" ]; then
  cleanup="umount -l '$mountpoint'; rmdir '$mountpoint'"
  eval "$cleanup"
  unavailable "no free drive letter among R: to Y:"
fi

parent=$PPID
setsid bash -c "while kill -0 $parent 2>/dev/null; do sleep 1; done; $cleanup" \
  </dev/null >/dev/null 2>&1 &
echo "${letter^^}:" >"$marker"
