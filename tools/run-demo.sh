#!/usr/bin/env bash
# README command 1: builds the installer and runs it under Wine in a throwaway prefix —
# on your display when there is one, otherwise under Xvfb (with a screenshot).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
tools/setup.sh
tools/build.sh x86_64-w64-mingw32

demo="$repo/build/demo"
rm -rf "$demo"; mkdir -p "$demo/home"
export WINEPREFIX="$demo/prefix" HOME="$demo/home" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
wine64=$(dpkg -L wine64 | grep -E '/wine64$' | head -n1)
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb_pid=$!
  sleep 1
fi
cleanup() { wineserver -k 2>/dev/null || true; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

"$wine64" build/x86_64-w64-mingw32/app/installer.exe &
installer=$!
if [ -n "$xvfb_pid" ]; then
  sleep 8
  import -window root "$demo/screenshot.png" && echo "screenshot: $demo/screenshot.png"
  xdotool key Return 2>/dev/null || true
fi
wait "$installer" || true
