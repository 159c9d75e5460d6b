# Shared pieces of the benchmark scripts, sourced by them:
#   . "$(dirname "$0")/../common/bench.sh"
# the wine64 loader, a private Wine prefix with a resident wineserver, a local nginx
# serving a folder, the benchmark programs built through the project's CMake, and the
# figures (medians, ratios and the result rows that bench/run-all.sh collects). Cleanups registered here
# run in reverse order when the script exits, however it exits.

# Failures inside $(...) end the script too.
shopt -s inherit_errexit

bench_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

bench_die() { echo "$(basename "$0"): $*" >&2; exit 1; }

# --- cleanups -----------------------------------------------------------------------------
bench_cleanups=()
bench_at_exit() { bench_cleanups+=("$1"); }
bench_run_cleanups() {
  local i
  for ((i = ${#bench_cleanups[@]} - 1; i >= 0; i--)); do eval "${bench_cleanups[i]}" 2>/dev/null || true; done
  bench_cleanups=()
}
trap bench_run_cleanups EXIT

# --- tools ----------------------------------------------------------------------------------
# Sets bench_wine64 to Debian's wine64 loader (not on PATH).
bench_find_wine64() {
  bench_wine64=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -1)
  [ -x "$bench_wine64" ] || bench_die "wine64 loader not found (package wine64)"
}
bench_require() {  # bench_require COMMAND PACKAGE
  command -v "$1" >/dev/null || bench_die "$1 not found (package $2)"
}
# The peers are built from the same sources as our engine by tools/setup.sh.
bench_peer() {  # bench_peer NAME -> path
  echo "${NIVORA_DEPS_DIR:-$HOME/.cache/nivora-deps}/x86_64-w64-mingw32/peers/$1"
}

# --- work folder ----------------------------------------------------------------------------
# Sets bench_work to a new folder under ${TMPDIR:-/tmp}, removed at exit.
bench_make_work() {  # bench_make_work NAME
  bench_work=$(mktemp -d "${TMPDIR:-/tmp}/nivora-$1.XXXXXX")
  chmod 755 "$bench_work"  # nginx workers run as an unprivileged user
  [ -n "${BENCH_KEEP_WORK:-}" ] || bench_at_exit "rm -rf '$bench_work'"
}

# --- Wine -----------------------------------------------------------------------------------
# A private prefix (and HOME) below FOLDER with a resident wineserver, so that each
# program start takes ~0.1 s instead of ~3 s; stopped at exit. The installer takes its data
# folder ("NivoraAppData") only below the user's own folders, so the benchmarks keep theirs
# below HOME, which the prefix's Documents folder is.
bench_start_wine() {  # bench_start_wine FOLDER
  export WINEPREFIX=$1/prefix HOME=$1/home WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  mkdir -p "$HOME" "$WINEPREFIX"
  wineserver -p &
  bench_at_exit "WINEPREFIX='$WINEPREFIX' wineserver -k; wait $!"
  "$bench_wine64" wineboot -i >/dev/null 2>&1 || true
}
bench_winpath() { echo "Z:${1//\//\\}"; }
# Wine's desktop process (explorer.exe) ends soon after the last windowed program of the
# prefix, and starting it again waits about 10 s for RpcSs here, in every run of a windowed
# benchmark program; Windows keeps its desktop. The sample product's Portal.exe (our own
# windowed program, samples/), minimised and told to stay, holds it until the wineserver
# stops. It runs under another name, so that no installation stops it as the product's
# launcher. A second start, which closes its window at once, returns only when the desktop
# is up: no counted run waits for it, and none is made to warm it. Needs the display and
# bench_work.
bench_hold_desktop() {
  local holder=$bench_work/desktop-holder.exe log
  cp "$(bench_built sample/bin/Portal.exe Portal)" "$holder"
  log=$(bench_winpath "$bench_work")
  NIVORA_SAMPLE_LOG_DIR=$log "$bench_wine64" start /min "$(bench_winpath "$holder")" /stay >/dev/null 2>&1 ||
    bench_die "cannot start Portal.exe to hold Wine's desktop"
  NIVORA_SAMPLE_LOG_DIR=$log NIVORA_SAMPLE_SHOW_MS=0 "$bench_wine64" "$holder" >/dev/null 2>&1 ||
    bench_die "Wine's desktop did not come up"
}

# A private X display (Xvfb): Wine creates no window without one, and the install
# service and the wizard need theirs even when nothing is shown. Stopped at exit.
bench_start_display() {
  local n pid
  bench_require Xvfb xvfb
  n=$("$bench_source_dir/tools/free-x-display.sh" 90 140)
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  bench_at_exit "kill $pid; wait $pid"
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
    sleep 0.1
  done
  bench_die "Xvfb did not start on :$n"
}

# --- nginx ----------------------------------------------------------------------------------
# A loopback port that was free a moment ago (the tests' finder, tests/support).
bench_free_port() { python3 "$bench_source_dir/tests/support/loopback_ports.py"; }
# Serves ROOT from the project's install server (tools/server/serve-sample.sh: nginx with
# HEAD, ranges and sendfile, at full speed) on a free port of 127.0.0.1; sets bench_port.
# STATE is a private folder for its configuration and logs. Stopped at exit.
bench_serve() {  # bench_serve ROOT STATE [PRODUCT_CACHE: where ROOT's files link to]
  local root=$1 state=$2 linked=${3:-$1} serve=$bench_source_dir/tools/server/serve-sample.sh
  mkdir -p "$root"  # the products are laid out in it after the server starts
  bench_require nginx nginx-light
  bench_port=$(bench_free_port)
  NIVORA_SERVE_RATE= NIVORA_SERVE_LINKED=$linked NIVORA_COLLECTOR_PORT=$(bench_free_port) \
    "$serve" start "$root" "$bench_port" "$state" >/dev/null ||
    bench_die "the install server did not start (see $state/error.log)"
  bench_at_exit "'$serve' stop '$bench_port' '$state' >/dev/null"
}

# --- building the programs ------------------------------------------------------------------
# Builds TARGETs of the whole tree through the project's CMake (Release, so with the
# flags installer.exe is built with; no tests) for TRIPLE in
# ${NIVORA_BENCH_BUILD:-${TMPDIR:-/tmp}/nivora-bench-build}/TRIPLE, incrementally; sets
# bench_tree to that folder.
bench_tree_build() {  # bench_tree_build TRIPLE TARGET...
  local triple=$1
  shift
  bench_tree=${NIVORA_BENCH_BUILD:-${TMPDIR:-/tmp}/nivora-bench-build}/$triple
  mkdir -p "$bench_tree"
  { cmake -S "$bench_source_dir" -B "$bench_tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIVORA_BUILD_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$bench_source_dir/cmake/toolchain-$triple.cmake" \
      -DNIVORA_PUBLISHER_KEY="$(sed -n '/^RW/p' "$bench_source_dir/samples/test-key/TEST-ONLY-nivora-sample.pub")" &&
      cmake --build "$bench_tree" --target "$@" -j2; } >"$bench_tree/bench-build.log" 2>&1 ||
    { tail -30 "$bench_tree/bench-build.log" >&2; bench_die "building $* for $triple failed"; }
}

# The file PATH (relative to a build folder) that TARGET makes: taken from
# $NIVORA_BUILD_DIR (default build/x86_64-w64-mingw32, as tools/build.sh makes it) when it
# is there, otherwise built by bench_tree_build for x86_64. Prints its path.
bench_built() {  # bench_built PATH TARGET
  local built=${NIVORA_BUILD_DIR:-$bench_source_dir/build/x86_64-w64-mingw32}/$1
  if [ -f "$built" ]; then
    echo "$built"
    return
  fi
  bench_tree_build x86_64-w64-mingw32 "$2"
  echo "$bench_tree/$1"
}
# The benchmark program TARGET of bench/NAME (bench_built).
bench_program() {  # bench_program NAME TARGET
  bench_built "bench/$1/$2.exe" "$2"
}

# --- figures --------------------------------------------------------------------------------
bench_now() { date +%s.%N; }
bench_median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
bench_max() { printf '%s\n' "$@" | sort -g | tail -1; }
bench_calc() { echo "scale=${2:-3}; $1" | bc -l | sed 's/^\./0./; s/^-\./-0./'; }
# The value of NAME=VALUE in a figures line such as "seconds=1.2 peak_working_set=123".
bench_figure() {  # bench_figure LINE NAME
  sed -n "s/.*\\b$2=\\([^ \r]*\\).*/\\1/p" <<<"$1"
}
# One result row for bench/run-all.sh's table (tab-separated, after the word "row"):
# what was measured, our figure, the peer's figure (or "-"), the ratio (or "-"), the
# goal, and whether it is met ("yes"/"no"; MET_EXPRESSION is evaluated by bc).
bench_row() {  # bench_row WHAT OURS PEER RATIO GOAL MET_EXPRESSION
  local met=no
  [ "$(echo "$6" | bc -l)" = 1 ] && met=yes
  printf 'row\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$met"
}
