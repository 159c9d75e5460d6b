#!/usr/bin/env bash
# README command 1, the main job: installs what is missing, builds the installer for the
# demo's loopback servers and the sample's TEST key (samples/test-key), serves the sample
# product, every file signed with that key, with nginx (reports go to the project's
# collector) and runs the real wizard under Wine in a fresh prefix -- on your display when
# there is one, otherwise on a private Xvfb, clicked through with xdotool. It prints where
# the product landed, the registry records, the report received, and saves a screenshot of
# each page under build/demo-x86_64/run/screenshots.
#
#   tools/run-demo.sh [--auto]      --auto: click through even on your own display
#
# NIVORA_DEMO_PORT (default 18080) moves the install server; the collector takes the next port.
# NIVORA_SERVE_RATE (default 20k per connection, about 12 s for the sample) slows the
# packages so that the install page stays on screen long enough to be seen and
# photographed; set it empty for full speed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
port=${NIVORA_DEMO_PORT:-18080}
[[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65534 ] || { echo "not a port: $port" >&2; exit 2; }
base_url="http://127.0.0.1:$port/install/"
stats_url="http://127.0.0.1:$((port + 1))/statistical/put/nivoraInstall"
build="$repo/build/demo-x86_64"
state="$build/server"
test_key=$(sed -n '/^RW/p' samples/test-key/TEST-ONLY-nivora-sample.pub)

export NIVORA_SERVE_RATE=${NIVORA_SERVE_RATE-20k}

tools/setup.sh

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-x86_64-w64-mingw32.cmake" -DNIVORA_BUILD_TESTS=OFF \
  -DNIVORA_INSTALL_BASE_URL="$base_url" -DNIVORA_STATS_URL="$stats_url" \
  -DNIVORA_SAMPLE_BASE_URL="$base_url" -DNIVORA_PUBLISHER_KEY="$test_key" >/dev/null
cmake --build "$build" --target installer sample_product -j"$(nproc)"

# A server left over from an interrupted demo is stopped first.
tools/server/serve-sample.sh stop "$port" "$state" >/dev/null
rm -f "$state/reports.jsonl" "$state/access.log"
tools/server/serve-sample.sh start "$build/sample/www" "$port" "$state"
trap 'tools/server/serve-sample.sh stop "$port" "$state" >/dev/null' EXIT

python3 tests/e2e/demo_wizard.py --source "$repo" --installer "$build/app/installer.exe" \
  --server-state "$state" --work "$build/run" "$@"
