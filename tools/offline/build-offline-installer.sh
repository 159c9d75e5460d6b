#!/usr/bin/env bash
# Builds offline installers: installer.exe carrying a product as its embedded package
# (RCDATA 114), so that it installs without any server.
#
#   build-offline-installer.sh [--work DIR] [--jobs N] <product-folder> <output-dir> [triple...]
#                              [-- extra cmake -D options]
#
# <product-folder> holds "widgets_config.nivo" and the files it names (for the sample
# product: build/<triple>/sample/www/install). The package is packed by pack_product.py
# into <output-dir>/offline-package.7z; each target (default x86_64-w64-mingw32 and
# i686-w64-mingw32) is configured in its own build folder, <work>/<triple> (default
# build/offline/<triple>, kept so that later runs are incremental) with
# -DNIVORA_EMBEDDED_PACKAGE=<that package>, only the installer is built, its RCDATA 114
# is checked against the package, and it is copied to <output-dir>/<triple>/installer.exe.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
here="$repo/tools/offline"

die() { echo "build-offline-installer.sh: $*" >&2; exit 1; }
usage() { sed -n '5,6p' "$0" | sed 's/^# *//' >&2; exit 2; }

work="$repo/build/offline" jobs=2 positional=() extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --work) work=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -*) usage ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 2 ] || usage
product=${positional[0]} output=${positional[1]}
triples=("${positional[@]:2}")
[ ${#triples[@]} -gt 0 ] || triples=(x86_64-w64-mingw32 i686-w64-mingw32)

[ -f "$product/widgets_config.nivo" ] || die "no widgets_config.nivo in $product"
for triple in "${triples[@]}"; do
  [ -f "$repo/cmake/toolchain-$triple.cmake" ] || die "unknown target $triple"
done
mkdir -p "$output"
output=$(cd "$output" && pwd)
package="$output/offline-package.7z"
# The path goes into a generated .rc file between double quotes.
[[ "$package" != *'"'* ]] || die "the output path must not contain a double quote"

python3 "$here/pack_product.py" "$product" "$package"

for triple in "${triples[@]}"; do
  build="$work/$triple"
  echo "== $triple: $build"
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-$triple.cmake" \
    -DNIVORA_BUILD_TESTS=OFF -DNIVORA_EMBEDDED_PACKAGE="$package" "${extra[@]}" >/dev/null
  cmake --build "$build" --target installer -j"$jobs"
  python3 "$here/pe_resource.py" "$build/app/installer.exe" --type 10 --id 114 --equals "$package"
  mkdir -p "$output/$triple"
  cp "$build/app/installer.exe" "$output/$triple/installer.exe"
  echo "offline installer: $output/$triple/installer.exe"
done
