# Shared pieces of the benchmark scripts, sourced by them:
#   . "$(dirname "$0")/../common/bench.sh"
# the wine64 loader, a private Wine prefix with a resident wineserver, a local nginx
# serving a folder, private builds of the benchmark programs, and the figures (medians,
# ratios and the result rows that bench/run-all.sh collects). Cleanups registered here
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
# Sets bench_work to a new folder under /tmp, removed at exit.
bench_make_work() {  # bench_make_work NAME
  bench_work=$(mktemp -d "/tmp/nivora-$1.XXXXXX")
  chmod 755 "$bench_work"  # nginx workers run as an unprivileged user
  [ -n "${BENCH_KEEP_WORK:-}" ] || bench_at_exit "rm -rf '$bench_work'"
}

# --- Wine -----------------------------------------------------------------------------------
# A private prefix (and HOME) below FOLDER with a resident wineserver, so that each
# program start takes ~0.1 s instead of ~3 s; stopped at exit.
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
# benchmark program; Windows keeps its desktop. A minimised Notepad holds it until the
# wineserver stops. Needs the display.
bench_hold_desktop() {
  "$bench_wine64" start /min notepad.exe >/dev/null 2>&1 || bench_die "cannot start Notepad to hold Wine's desktop"
}

# A private X display (Xvfb): Wine creates no window without one, and the install
# service and the wizard need theirs even when nothing is shown. Stopped at exit.
bench_start_display() {
  local n pid
  bench_require Xvfb xvfb
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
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
bench_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Workers drop root rights when they can still read the folder (a cache under /root
# cannot be read by nobody: they keep root's rights then; nginx listens on loopback only).
bench_nginx_user_line() {  # bench_nginx_user_line ROOT
  [ "$(id -u)" = 0 ] || return 0
  if runuser -u nobody -- test -r "$1" -a -x "$1" 2>/dev/null; then
    echo "user nobody nogroup;"
  else
    echo "user root root;"
  fi
}
# Serves ROOT from a local nginx (plain static files: HEAD, ranges, sendfile, no access
# log) on a free port of 127.0.0.1; sets bench_port. STATE is a private folder for its
# configuration and temporary files. Stopped at exit.
bench_serve() {  # bench_serve ROOT STATE
  local root=$1 state=$2 pid
  bench_require nginx nginx-light
  mkdir -p "$state"
  bench_port=$(bench_free_port)
  cat >"$state/nginx.conf" <<NGINX
$(bench_nginx_user_line "$root")
worker_processes 1;
daemon off;
pid $state/nginx.pid;
error_log $state/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $state/body;
  proxy_temp_path $state/proxy;
  fastcgi_temp_path $state/fastcgi;
  uwsgi_temp_path $state/uwsgi;
  scgi_temp_path $state/scgi;
  sendfile on;
  server {
    listen 127.0.0.1:$bench_port;
    root $root;
  }
}
NGINX
  nginx -c "$state/nginx.conf" -p "$state" &
  pid=$!
  bench_at_exit "kill $pid; wait $pid"
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$bench_port") 2>/dev/null && return 0
    sleep 0.1
  done
  bench_die "nginx does not answer on port $bench_port (see $state/error.log)"
}

# --- building the programs ------------------------------------------------------------------
# Builds TARGET of bench/NAME (x86_64, Release) in a private build folder under /tmp
# that holds only common/, the given layers, bench/common and bench/NAME, so that
# other parts of the tree cannot break the benchmark's build. Prints the program's path.
bench_private_build() {  # bench_private_build NAME TARGET LAYER...
  local name=$1 target=$2 build=/tmp/nivora-$1-bench-build layer layers=
  shift 2
  for layer in "$@"; do layers+="add_subdirectory($bench_source_dir/$layer $layer)"$'\n'; done
  mkdir -p "$build/wrapper"
  cat >"$build/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(nivora_${name}_bench LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_BUILD_TYPE Release)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_link_options(-static)
list(APPEND CMAKE_MODULE_PATH $bench_source_dir/cmake)
include(settings)
include(dependencies)
add_subdirectory($bench_source_dir/common common)
target_include_directories(nivora_common PUBLIC $bench_source_dir)
$layers
add_subdirectory($bench_source_dir/bench/common bench_common)
add_subdirectory($bench_source_dir/bench/$name $name)
CMAKE
  { cmake -S "$build/wrapper" -B "$build" -G Ninja -DNIVORA_BUILD_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$bench_source_dir/cmake/toolchain-x86_64-w64-mingw32.cmake" &&
      cmake --build "$build" --target "$target" -j2; } >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; bench_die "building $target failed"; }
  echo "$build/$name/$target.exe"
}

# Builds TARGETs of the whole tree (Release, no tests) for TRIPLE in
# ${NIVORA_BENCH_BUILD:-/tmp/nivora-bench-build}/TRIPLE, incrementally; sets
# bench_tree to that folder.
bench_tree_build() {  # bench_tree_build TRIPLE TARGET...
  local triple=$1
  shift
  bench_tree=${NIVORA_BENCH_BUILD:-/tmp/nivora-bench-build}/$triple
  mkdir -p "$bench_tree"
  { cmake -S "$bench_source_dir" -B "$bench_tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIVORA_BUILD_TESTS=OFF \
      -DCMAKE_TOOLCHAIN_FILE="$bench_source_dir/cmake/toolchain-$triple.cmake" &&
      cmake --build "$bench_tree" --target "$@" -j2; } >"$bench_tree/bench-build.log" 2>&1 ||
    { tail -30 "$bench_tree/bench-build.log" >&2; bench_die "building $* for $triple failed"; }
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
