#!/usr/bin/env bash
# Builds the emulated machine that runs the 32-bit installer: a Debian 12 amd64 root file
# system with wine64 and wine32 (multiarch i386, so 32-bit programs run under WoW64 as on
# 64-bit Windows), Xvfb, xdotool, ImageMagick, nginx, python3, 7zz, minisign and git (the
# publishing tool asks it where a key lies), booted by
# qemu-system-x86_64 in software emulation. Debian's packages only; nothing of the guest
# runs on the host (the packages are unpacked, their few needed set-up steps are done here
# by hand, the rest by the guest's own first boot).
#
#   build-image.sh            prints the image folder (built first if missing or stale)
#
# The image lives outside the tree in $NIVORA_GUEST_CACHE (default ~/.cache/nivora-guest),
# in a folder named after the recipe's stamp: a change to this script or to guest-init
# gives a new image, an unchanged recipe reuses the old one (never edit them during a build:
# bash reads a script as it runs). The folder holds root.img
# (ext4, sparse), vmlinuz, initrd.gz and build.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${NIVORA_GUEST_CACHE:-$HOME/.cache/nivora-guest}
stamp=$(cat "$here/build-image.sh" "$here/guest-init" | sha256sum | cut -c1-16)
image=$cache/image-$stamp
if [ -f "$image/ready" ]; then echo "$image"; exit 0; fi

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
host_packages=(qemu-system-x86 qemu-utils mmdebstrap e2fsprogs cpio kmod)
missing=()
for p in "${host_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

mkdir -p "$cache"
work=$cache/build-$stamp
as_root rm -rf "$work"
mkdir -p "$work"
exec 4>&1 3>&2 2> >(tee -a "$work/build.log" >&3) 1>&2
t0=$SECONDS
say() { echo "[guest image +$((SECONDS - t0))s] $*"; }

# --- 1. the root file system: apt resolves, packages are only unpacked --------------------
mirror=http://deb.debian.org/debian security=http://deb.debian.org/debian-security
sources=(
  "deb [arch=amd64,i386] $mirror bookworm main"
  "deb [arch=amd64,i386] $mirror bookworm-updates main"
  "deb [arch=amd64,i386] $security bookworm-security main"
)
# Wine loads the X and font libraries at run time: both architectures get them.
x_libs=(libxrender1 libxrandr2 libxcursor1 libxi6 libxinerama1 libxfixes3 libxcomposite1 libxext6
        libfreetype6 libfontconfig1 libdbus-1-3 libgnutls30)
# Debian 12's essential and required packages, by name: a pattern would also match their i386
# twins, which conflict (and mmdebstrap splits a pattern's commas).
base=(apt base-files base-passwd bash bsdutils coreutils dash debconf debianutils diffutils dpkg e2fsprogs
      findutils grep gzip hostname init-system-helpers libc-bin libpam-modules libpam-modules-bin
      libpam-runtime login mawk mount ncurses-base ncurses-bin passwd perl-base sed sysvinit-utils tar
      tzdata util-linux)
packages=("${base[@]}" linux-image-amd64 busybox-static kmod procps e2fsprogs
          wine wine64 wine32:i386 fonts-wine fonts-wqy-microhei xvfb xauth xdotool x11-utils imagemagick
          python3 nginx-light 7zip minisign git)
for p in "${x_libs[@]}"; do packages+=("$p" "$p:i386"); done
include=(); for p in "${packages[@]}"; do include+=(--include="$p"); done
rootfs=$work/rootfs
say "unpacking Debian packages (mmdebstrap --variant=extract)"
as_root nice -n 10 mmdebstrap --mode=root --variant=extract --architectures=amd64,i386 "${include[@]}" \
  --skip=check/qemu --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
  --dpkgopt='path-exclude=/usr/share/locale/*' bookworm "$rootfs" "${sources[@]}"
say "root file system $(as_root du -sh "$rootfs" | cut -f1)"

# --- 2. the set-up steps of the maintainer scripts that the guest needs -------------------
R=$rootfs
as_root cp "$R/usr/share/base-passwd/passwd.master" "$R/etc/passwd"
as_root cp "$R/usr/share/base-passwd/group.master" "$R/etc/group"
grep -q '^nogroup:' "$R/etc/group" || as_root sh -c "echo 'nogroup:x:65534:' >> '$R/etc/group'"
echo nivora-guest | as_root tee "$R/etc/hostname" >/dev/null
printf '127.0.0.1 localhost nivora-guest\n::1 localhost\n' | as_root tee "$R/etc/hosts" >/dev/null
# update-alternatives links: the Wine commands, awk, ImageMagick's import.
for f in "$R"/usr/bin/*-stable; do
  b=$(basename "$f" -stable); [ -e "$R/usr/bin/$b" ] || as_root ln -s "$b-stable" "$R/usr/bin/$b"
done
[ -e "$R/usr/bin/awk" ] || as_root ln -s mawk "$R/usr/bin/awk"
for tool in import convert identify; do
  [ -e "$R/usr/bin/$tool" ] || as_root ln -s "$tool-im6.q16" "$R/usr/bin/$tool"
done
# libwine's own step: zlib1.dll of libz-mingw marked as a Wine builtin DLL, in both libwines.
for lib in x86_64-linux-gnu i386-linux-gnu; do
  for pair in i686:i386 x86_64:x86_64; do
    in=$R/usr/${pair%%:*}-w64-mingw32/lib/zlib1.dll out=$R/usr/lib/$lib/wine/${pair##*:}-windows/zlib1.dll
    [ -f "$in" ] && [ -d "$(dirname "$out")" ] || continue
    { head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } | as_root tee "$out" >/dev/null
  done
done
as_root install -m 755 "$here/guest-init" "$R/guest-init"
kernel=$(ls "$R/lib/modules" | head -1)
as_root depmod -b "$R" "$kernel"

# --- 3. initramfs (static busybox, the modules of virtio disks and ext4) and the disk -----
initramfs=$work/initramfs
mkdir -p "$initramfs/bin" "$initramfs/modules"
cp "$R/bin/busybox" "$initramfs/bin/busybox"
: > "$initramfs/modules.order"
modprobe -a -d "$R" -S "$kernel" --show-depends virtio_pci virtio_blk ext4 2>/dev/null | awk '$1 == "insmod" {print $2}' |
while read -r ko; do
  name=$(basename "$ko")
  grep -qx "$name" "$initramfs/modules.order" && continue
  case $ko in "$R"/*) ;; *) ko=$R$ko ;; esac
  case $ko in
    *.xz) xz -dc "$ko" > "$initramfs/modules/${name%.xz}"; name=${name%.xz} ;;
    *) cp "$ko" "$initramfs/modules/$name" ;;
  esac
  echo "$name" >> "$initramfs/modules.order"
done
say "initramfs modules: $(tr '\n' ' ' < "$initramfs/modules.order")"
cat > "$initramfs/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox mkdir -p /proc /sys /dev /newroot /sbin /usr/bin /usr/sbin
/bin/busybox --install -s
mount -t proc proc /proc; mount -t sysfs sysfs /sys; mount -t devtmpfs devtmpfs /dev
for m in $(cat /modules.order); do insmod /modules/$m 2>/dev/null || echo "insmod $m failed"; done
i=0; while [ ! -b /dev/vda ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done
mount -t ext4 -o rw,noatime /dev/vda /newroot || { echo "GUEST: cannot mount the root disk"; echo o > /proc/sysrq-trigger; }
mount --move /dev /newroot/dev; umount /proc /sys
exec switch_root /newroot /guest-init
INIT
chmod 755 "$initramfs/init"
(cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/initrd.gz"
as_root cp "$R/boot/vmlinuz-$kernel" "$work/vmlinuz"; as_root chmod 644 "$work/vmlinuz"
# Room for the large-component case (2.5 GB unpacked) on top of the system; the file is sparse.
as_root nice -n 10 mkfs.ext4 -q -L root -E lazy_itable_init=1 -d "$R" "$work/root.img" 16G
as_root chown "$(id -u):$(id -g)" "$work/root.img"
say "disk image $(du -h "$work/root.img" | cut -f1) used of 16G"
as_root rm -rf "$rootfs" "$initramfs"

# --- 4. first boot: the rest of the set-up and a booted Wine prefix to copy ----------------
job=$work/setup-job; mkdir -p "$job"
cat > "$job/job.sh" <<'JOB'
set -u
ldconfig
fc-cache -s >/dev/null 2>&1 || true
mkdir -p /var/log/nginx /var/lib/nginx
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all WINEPREFIX=/var/lib/nivora/prefix HOME=/var/lib/nivora/home
rm -rf /var/lib/nivora; mkdir -p "$HOME" "$WINEPREFIX"
t0=$(cut -d' ' -f1 /proc/uptime)
/usr/lib/wine/wine64 wineboot -i; rc=$?; wineserver -w
echo "wineboot -i rc=$rc in $(awk "BEGIN{print $(cut -d' ' -f1 /proc/uptime) - $t0}") s"
ls "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" || rc=1
# 32-bit programs start: the i386 Wine of the WoW64 set-up works.
/usr/lib/wine/wine64 'C:\windows\syswow64\cmd.exe' /c echo wow64-cmd-ok; wineserver -w
du -sh "$WINEPREFIX"
[ $rc = 0 ] && touch /out/ok
JOB
say "first boot: wineboot in the guest"
NIVORA_GUEST_IMAGE=$work "$here/run-guest.sh" "$job" "$work/root.img" "$work/setup-out" 1800
[ -f "$work/setup-out/ok" ] || { echo "guest set-up failed; serial log: $work/setup-out.serial.log" >&2; exit 1; }
grep -q wow64-cmd-ok "$work/setup-out/console.log" || { echo "32-bit cmd.exe did not run in the guest" >&2; exit 1; }
rm -rf "$job"
touch "$work/ready"
as_root rm -rf "$image"; mv "$work" "$image"
# Older recipes' images are not used again.
for old in "$cache"/image-*; do [ "$old" = "$image" ] || as_root rm -rf "$old"; done
say "image ready: $image ($(du -sh --apparent-size "$image/root.img" | cut -f1) apparent, $(du -sh "$image" | cut -f1) used)"
echo "$image" >&4
