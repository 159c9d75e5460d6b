#!/usr/bin/env bash
# Builds the installer that the end-to-end runs click through: the same sources as the main
# build, with the install server and the statistics server on loopback ports, in its own
# build folder (kept, so that later runs only rebuild what changed).
#
#   build-e2e-installer.sh <source> <build-folder> <triple> <base-port> [extra cmake -D options]
#
# The installer's built-in base URL is http://127.0.0.1:<base-port>/install/, its install
# reports go to http://127.0.0.1:<base-port + 1>/statistical/put/nivoraInstall, and it accepts
# only files signed with the sample's TEST key (samples/test-key), as the sample is served.
set -euo pipefail
[ $# -ge 4 ] || { sed -n '6p' "$0" | sed 's/^# *//' >&2; exit 2; }
source_dir=$1 build=$2 triple=$3 port=$4
shift 4
[[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65534 ] || { echo "not a port: $port" >&2; exit 2; }
test_key=$(sed -n '/^RW/p' "$source_dir/samples/test-key/TEST-ONLY-nivora-sample.pub")
[ -n "$test_key" ] || { echo "no public key line in samples/test-key" >&2; exit 1; }
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-$triple.cmake" -DNIVORA_BUILD_TESTS=OFF \
  -DNIVORA_INSTALL_BASE_URL="http://127.0.0.1:$port/install/" \
  -DNIVORA_STATS_URL="http://127.0.0.1:$((port + 1))/statistical/put/nivoraInstall" \
  -DNIVORA_PUBLISHER_KEY="$test_key" "$@" >/dev/null
cmake --build "$build" --target installer -j2
echo "end-to-end installer: $build/app/installer.exe"
