#!/usr/bin/env bash
# Starts or stops the throwaway Wine session of one ctest run.
#   session.sh start DIR WINE64   fresh DIR/{prefix,home}, persistent wineserver, Xvfb
#   session.sh stop DIR           ends the wineserver and Xvfb of DIR
# DIR/env.sh holds the environment that run-test.sh gives every test.
set -euo pipefail
cmd=$1 dir=$2

stop_session() {
  [ -f "$dir/env.sh" ] || return 0
  # shellcheck disable=SC1091
  . "$dir/env.sh"
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${NIVORA_XVFB_PID:-}" ] && kill "$NIVORA_XVFB_PID" >/dev/null 2>&1 || true
  return 0
}

free_display() {
  "$(dirname "$0")/../../tools/free-x-display.sh" 91 140 || echo 99
}

start_session() {
  local wine64=$1
  stop_session
  rm -rf "$dir"; mkdir -p "$dir/home" "$dir/scratch"
  local display=:$(free_display)
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  local xvfb_pid=$!
  cat >"$dir/env.sh" <<ENV
export WINEPREFIX='$dir/prefix'
export HOME='$dir/home'
export XDG_CACHE_HOME='$dir/home/.cache'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
export DISPLAY='$display'
export NIVORA_WINE64='$wine64'
export NIVORA_XVFB_PID=$xvfb_pid
export NIVORA_SESSION_DIR='$dir'
ENV
  # shellcheck disable=SC1091
  . "$dir/env.sh"
  wineserver -p >/dev/null 2>&1 &
  wineboot -i >"$dir/wineboot.log" 2>&1 || true
  # wineboot has made the prefix (the registry files appear only when the server saves them).
  [ -d "$WINEPREFIX/drive_c/windows/system32" ] || { echo "wine prefix was not created"; cat "$dir/wineboot.log"; exit 1; }
  echo "wine session ready: $WINEPREFIX, display $display"
}

case "$cmd" in
  start) start_session "$3" ;;
  stop) stop_session ;;
  *) echo "usage: $0 start DIR WINE64 | stop DIR" >&2; exit 2 ;;
esac
