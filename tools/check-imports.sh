#!/usr/bin/env bash
# Fails unless every given Windows executable imports only Windows system DLLs.
set -euo pipefail
system_dlls='^(kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|oleaut32|comctl32|comdlg32|ws2_32|crypt32|bcrypt|secur32|msvcrt|msimg32|uuid|version|psapi|winmm|imm32|uxtheme|dwmapi|iphlpapi|normaliz|wldap32|userenv|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for exe in "$@"; do
  objdump=x86_64-w64-mingw32-objdump
  "$objdump" -f "$exe" 2>/dev/null | grep -q 'pei-x86-64' || objdump=i686-w64-mingw32-objdump
  while read -r dll; do
    if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
      echo "$exe imports a non-system DLL: $dll"; status=1
    fi
  done < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  [ $status -eq 0 ] && echo "$exe: system DLLs only ($("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' '))"
done
exit $status
