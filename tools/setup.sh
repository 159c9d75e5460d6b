#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine and builds the
# third-party libraries from Debian source packages into the dependency cache.
# Safe to run again: installed packages and built libraries are skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine wine64 xvfb xauth xdotool x11-utils imagemagick fonts-wqy-microhei
  7zip cmake ninja-build make g++ python3 nginx-light dpkg-dev patch googletest
  autoconf automake libtool minisign osslsigncode openssl
  qemu-system-x86 qemu-utils mmdebstrap e2fsprogs cpio kmod
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

add_source_entries() {
  local file=/etc/apt/sources.list.d/nivora-deb-src.sources
  [ -f "$file" ] && return 0
  # Every suite of the binary entries, security included: without it the
  # source packages lack their security fixes.
  as_root tee "$file" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  echo "added $file"
  return 1
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A deb-src entry from another file counts as well.
if ! grep -rqsE '^(Types: deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  add_source_entries || true
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  as_root apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$here/deps/build-deps.sh" x86_64-w64-mingw32 i686-w64-mingw32
