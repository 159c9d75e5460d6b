#!/usr/bin/env bash
# Runs one Windows test program under wine64 in the session made by session.sh.
#   run-test.sh SESSION_DIR [--server] [--prepare SCRIPT] -- PROGRAM.exe [ARGS...]
# Exits with the program's exit code, so ctest sees failures; output goes to the console.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$1; shift
server=0 prepare=
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server=1; shift ;;
    --prepare) prepare=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run-test.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$session/env.sh" ] || { echo "no wine session in $session" >&2; exit 2; }
# shellcheck disable=SC1091
. "$session/env.sh"

name=$(basename "$1" .exe)
# Inside the home folder, which Wine shows as the user's Documents: a data folder a test
# keeps in its scratch folder is then one of the user's own, as the installer requires.
scratch="$HOME/scratch/$name"
rm -rf "$scratch"; mkdir -p "$scratch"
export NIVORA_TEST_SCRATCH="$scratch"

if [ -n "$prepare" ]; then
  bash "$prepare" "$scratch" || { echo "prepare step $prepare failed" >&2; exit 1; }
fi

server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
if [ "$server" = 1 ]; then
  root="$scratch/www"; mkdir -p "$root"
  python3 "$here/../server/test_server.py" --root "$root" --port-file "$scratch/port" \
    >"$scratch/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.05; done
  [ -s "$scratch/port" ] || { echo "test server did not start" >&2; cat "$scratch/server.log"; exit 1; }
  export NIVORA_TEST_SERVER="http://127.0.0.1:$(cat "$scratch/port")"
  export NIVORA_TEST_SERVER_ROOT="$root"
fi

# Wine ends a process whose stack overflowed with exit code 0, and a program can crash
# after its tests have run (in a destructor at exit, say), so the exit code alone does not
# decide: the program's own test report must exist and count no failure, and Wine must not
# have reported an unhandled exception. Output goes through a copy that is searched.
report="$scratch/gtest-report.xml"
output="$scratch/output.log"
export GTEST_OUTPUT="xml:Z:${report//\//\\}"
"$NIVORA_WINE64" "$@" 2>&1 | tee "$output"
rc=${PIPESTATUS[0]}
if grep -aqE '^wine: Unhandled|^Unhandled exception:|^wine: .*(stack overflow|crashed)' "$output"; then
  echo "run-test.sh: $name crashed (Wine's report above)" >&2
  [ $rc -eq 0 ] && rc=1
fi
if [ $rc -eq 0 ]; then
  if [ ! -s "$report" ]; then
    echo "run-test.sh: $name ended without its test report: it crashed or exited early" >&2
    rc=1
  else
    # Prints the skipped tests with the mark ctest reports as skipped.
    python3 "$here/read_report.py" "$report" "$name" || rc=1
  fi
fi
[ $rc -ne 0 ] && [ "$server" = 1 ] && { echo "--- test server log ---"; tail -50 "$scratch/server.log"; }
exit $rc
