#!/usr/bin/env bash
# Lists what each given Windows executable imports statically (the DLLs its loader
# resolves before our first line runs) and fails unless every one is a KnownDLL of
# Windows 7 (tools/windows7-known-dlls.txt). Delay-loaded DLLs are listed apart: they
# load after the program has restricted the DLL search to System32.
set -euo pipefail
known_list="$(dirname "$0")/windows7-known-dlls.txt"
known=$(grep -v '^#' "$known_list" | grep -v '^$' | tr '\n' '|')
known="^(${known%|})\\.dll\$"
status=0
# The DLL names of the static import table in objdump -p.
dlls_of_section() {
  awk -v section="$2" '
    /^The Import Tables/ { inside = (section == "static") ; next }
    /^The (Function|Export|Relocation)/ || /^PE File Base Relocations/ { inside = 0 }
    inside && /DLL Name:/ { sub(/^.*DLL Name: /, ""); print }' "$1"
}
for exe in "$@"; do
  objdump=x86_64-w64-mingw32-objdump
  "$objdump" -f "$exe" 2>/dev/null | grep -q 'pei-x86-64' || objdump=i686-w64-mingw32-objdump
  dump=$(mktemp)
  "$objdump" -p "$exe" > "$dump"
  static=$(dlls_of_section "$dump" static | tr 'A-Z' 'a-z')
  # objdump does not interpret MinGW's delay-load descriptors: their DLL names are the
  # other DLL names the file holds (with those loaded by name, e.g. by curl).
  delayed=$(strings -a "$exe" | grep -iE '^[a-z0-9_.-]+\.dll$' | tr 'A-Z' 'a-z' | sort -u |
            grep -vxF -f <(printf '%s\n' $static) || true)
  rm -f "$dump"
  echo "$exe"
  echo "  static: $(echo $static)"
  echo "  loaded later by name (delay-loaded or LoadLibraryEx): $(echo $delayed)"
  for dll in $static; do
    if ! printf '%s\n' "$dll" | grep -Eq "$known"; then
      echo "  not a KnownDLL of Windows 7, imported statically: $dll"; status=1
    fi
  done
done
exit $status
