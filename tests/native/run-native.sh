#!/usr/bin/env bash
# Builds the native sanitizer project (tests/native/sanitizers) with the host compiler
# in its own build folder and runs its tests; any AddressSanitizer or
# UndefinedBehaviorSanitizer finding fails the run.
#   run-native.sh SOURCE_DIR BUILD_DIR DEPS_DIR
set -euo pipefail
source_dir=$1 build_dir=$2 deps_dir=$3

jsoncpp=$(find "$deps_dir/src" -maxdepth 2 -type d -path '*/libjsoncpp_*/libjsoncpp-*' | sort | tail -1)
[ -n "$jsoncpp" ] || { echo "run-native.sh: no JsonCpp sources in $deps_dir/src (run tools/setup.sh)" >&2; exit 1; }
command -v g++ >/dev/null || { echo "run-native.sh: no host g++" >&2; exit 1; }

# The JsonCpp that ships: the Debian source with tools/deps' patch applied, as
# tools/deps/build-deps.sh builds it, so the sanitizers see the installer's number reader.
# Made again only when the source or the patch changes (so its objects are not rebuilt).
patch_file=$source_dir/tools/deps/jsoncpp-without-iostreams.patch
patched=$build_dir.jsoncpp
stamp="$jsoncpp $(sha256sum "$patch_file" | cut -d' ' -f1)"
if [ "$(cat "$patched/.made-from" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$patched"; mkdir -p "$patched"
  cp -r "$jsoncpp/include" "$jsoncpp/src" "$patched/"
  patch -s -d "$patched" -p1 <"$patch_file"
  echo "$stamp" >"$patched/.made-from"
fi

# The cross build's environment must not reach the host build.
unset CC CXX CFLAGS CXXFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE
cmake -S "$source_dir/tests/native/sanitizers" -B "$build_dir" -G Ninja \
  -DNIVORA_SOURCE_DIR="$source_dir" -DNIVORA_JSONCPP_SOURCE="$patched" >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log" >&2; exit 1; }
cmake --build "$build_dir" -j2 --target native_sanitizer_tests

scratch=$build_dir/scratch
rm -rf "$scratch"; mkdir -p "$scratch/tmp"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export NIVORA_NATIVE_SCRATCH=$scratch TMPDIR=$scratch/tmp
cd "$scratch"
exec "$build_dir/native_sanitizer_tests"
