#!/usr/bin/env bash
# Prepare step of dll_planting_tests: a folder (SCRATCH/planted) holding a copy of
# installer.exe, its build that takes SetDefaultDllDirectories as missing (a Windows 7
# without KB2533623) and, beside them, a planted DLL (planted_dll.c) under the name of every
# DLL the installer uses: each one it imports, statically or delay-loaded, and the
# optional "soui-sys-resource.dll". Each planted DLL exports the names the installer
# imports from the real one, so that a loader that took it would get as far as running
# it. Not planted: kernel32 and ntdll, which every planted DLL needs itself. The names
# go to SCRATCH/planted/names.txt; those that are not KnownDLLs of Windows 7, which a
# Windows loader may look for beside the executable, to SCRATCH/planted/overridden.txt.
set -euo pipefail
scratch=$1
here=$(cd "$(dirname "$0")" && pwd)
installer="$NIVORA_BINARY_DIR/app/installer.exe"
triple=x86_64-w64-mingw32
out="$scratch/planted"
rm -rf "$out"; mkdir -p "$out"
cp "$installer" "$out/installer.exe"
cp "$NIVORA_BINARY_DIR/app/installer_without_default_dll_directories.exe" "$out/"
"$triple-objdump" -p "$installer" > "$out/imports.txt"

# "dll name" lines of every imported name, static and delay-loaded alike.
awk '
  /DLL Name:/ { sub(/^.*DLL Name: /, ""); dll = tolower($0); names[dll] = 1; next }
  /^$/ { next }
  /^The (Function|Export|Relocation)/ || /^PE File Base Relocations/ { dll = "" }
  dll != "" && NF >= 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ && $3 ~ /^[A-Za-z_]/ { print dll, $3 }
  END { for (d in names) print d, "" }
' "$out/imports.txt" | sort -u > "$out/imported.txt"

"$triple-gcc" -c -O2 -o "$out/planted_dll.o" "$here/planted_dll.c"
: > "$out/names.txt"
# objdump lists the static imports only; the delay-loaded DLLs are the other DLL names
# in the file (planted without exports: they are loaded by name on first use).
delayed=$(strings -a "$installer" | grep -iE '^[a-z0-9_.-]+\.dll$' | tr 'A-Z' 'a-z' | sort -u)
for dll in $( (cut -d' ' -f1 "$out/imported.txt"; printf '%s\n' $delayed) | sort -u) soui-sys-resource.dll; do
  case "$dll" in kernel32.dll|ntdll.dll) continue ;; esac
  def="$out/${dll%.dll}.def"
  {
    echo "LIBRARY $dll"
    echo "EXPORTS"
    awk -v dll="$dll" '$1 == dll && $2 != "" { print $2 "=PlantedStub" }' "$out/imported.txt"
  } > "$def"
  "$triple-gcc" -shared -nostdlib -o "$out/$dll" "$out/planted_dll.o" "$def" \
    -Wl,--entry,PlantedMain -lkernel32
  echo "${dll%.dll}" >> "$out/names.txt"
done
grep -v '^#' "$here/../../tools/windows7-known-dlls.txt" | grep -v '^$' > "$out/known.txt"
grep -vxF -f "$out/known.txt" "$out/names.txt" > "$out/overridden.txt"
