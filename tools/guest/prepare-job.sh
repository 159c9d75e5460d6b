#!/usr/bin/env bash
# Puts together a guest job: the source tree (its tracked and new files), the installers and
# sample programs, and job.sh that runs tests/guest/guest_cases.py with the given arguments.
#
#   prepare-job.sh <job-dir> <binary-dir> <installer.exe> [guest_cases.py arguments...]
#
# Files named on the command line as HOST:<path> are copied into the job and the argument
# becomes their path inside the guest (/job/files/<n>/<name>).
set -euo pipefail
[ $# -ge 3 ] || { sed -n 5p "$0" | sed 's/^# *//' >&2; exit 2; }
repo=$(cd "$(dirname "$0")/../.." && pwd)
job=$1 binary=$2 installer=$3; shift 3
rm -rf "$job"; mkdir -p "$job/src" "$job/binary/sample/bin" "$job/files"
(cd "$repo" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$job/src" 2>/dev/null || true)
cp "$binary"/sample/bin/*.exe "$job/binary/sample/bin/"
cp "$installer" "$job/installer.exe"
args=() n=0
for a in "$@"; do
  case $a in
    *HOST:*)
      n=$((n + 1)); prefix=${a%%HOST:*} path=${a#*HOST:}
      mkdir -p "$job/files/$n"; cp -a "$path" "$job/files/$n/"
      args+=("$prefix/job/files/$n/$(basename "$path")") ;;
    *) args+=("$a") ;;
  esac
done
{
  echo 'set -u'
  echo "export HOME=/root LANG=C.UTF-8 NIVORA_GUEST_TIME_SCALE=${NIVORA_GUEST_TIME_SCALE:-10}"
  echo 'echo "guest: $(nproc) CPUs, $(free -m | awk "/Mem:/{print \$2}") MiB"'
  # The output also goes to the second serial port as it comes, for the host to follow.
  printf '{ python3 -u /job/src/tests/guest/guest_cases.py --source /job/src --binary /job/binary'
  printf ' --installer /job/installer.exe --work /var/tmp/guest-work --out /out --prefix-seed /var/lib/nivora/prefix'
  printf ' %q' "${args[@]}"
  echo '; echo $? > /tmp/cases-rc; } 2>&1 | tee /dev/ttyS1'
  echo 'exit $(cat /tmp/cases-rc 2>/dev/null || echo 1)'
} > "$job/job.sh"
