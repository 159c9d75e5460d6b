#!/usr/bin/env bash
# Mounts the file systems that the drive tests map as Wine drive letters:
#   drives/small  1 MiB, for a drive without enough free space
#   drives/tiny   room for one folder and no file, for a folder that cannot be written
#   drives/huge   8 TiB (nothing is allocated), a fixed drive with more space than any other;
#                 Wine reports cluster counts in 32 bits, so a larger one would read as empty
# The mounts are removed when the test run that asked for them ends, whatever its outcome:
# a watcher waits for the calling run-test.sh ($PPID) to exit. When mounting is
# impossible, drives/unavailable says why and the tests skip.
set -uo pipefail
scratch=$1
drives="$scratch/drives"
mkdir -p "$drives"

unavailable() { echo "$*" >"$drives/unavailable"; exit 0; }

names=(small tiny huge)
options=("size=1m" "size=1m,nr_inodes=2" "size=8T")
mounted=()
for i in "${!names[@]}"; do
  target="$drives/${names[$i]}"
  mkdir -p "$target"
  if ! mount -t tmpfs -o "${options[$i]}" nivora-test "$target" 2>"$drives/mount.err"; then
    for done_target in "${mounted[@]}"; do umount "$done_target"; done
    unavailable "cannot mount a tmpfs at $target: $(cat "$drives/mount.err")"
  fi
  mounted+=("$target")
done

# Detached from ctest's output pipes so that ctest does not wait for it.
watch_pid=$PPID
setsid bash -c '
  while kill -0 "$0" 2>/dev/null; do sleep 1; done
  for target in "${@}"; do umount -l "$target"; done
' "$watch_pid" "${mounted[@]}" </dev/null >/dev/null 2>&1 &
