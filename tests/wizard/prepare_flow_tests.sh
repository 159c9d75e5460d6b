#!/usr/bin/env bash
# The flow tests need the server's files and the small drives of the drive tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/make_server_files.sh" "$1"
# exec: the mounts last as long as the process that started this script (run-test.sh).
exec bash "$here/../system/mount_test_drives.sh" "$1"
