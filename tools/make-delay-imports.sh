#!/usr/bin/env bash
# Makes delay-load import libraries (lib<name>.a in OUTDIR) for the given DLLs from
# MinGW's own import libraries, so that a program linked with -L OUTDIR first loads
# those DLLs on their first call instead of at start-up.
#   make-delay-imports.sh TRIPLE OUTDIR DLL...      (DLL without ".dll", e.g. gdiplus)
set -euo pipefail
triple=$1 outdir=$2; shift 2
mkdir -p "$outdir"
sysroot=/usr/$triple/lib
for dll in "$@"; do
  def="$outdir/$dll.def"
  {
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    # __imp_Name (x86_64) or __imp__Name@N (i686, stdcall): the name as imported.
    "$triple-nm" "$sysroot/lib$dll.a" 2>/dev/null | sed -n 's/^.* I __imp_//p' |
      if [ "$triple" = i686-w64-mingw32 ]; then sed 's/^_//'; else cat; fi | sort -u
  } > "$def"
  kill_at=()
  [ "$triple" = i686-w64-mingw32 ] && kill_at=(--kill-at)
  "$triple-dlltool" "${kill_at[@]}" --def "$def" --dllname "$dll.dll" \
    --output-delaylib "$outdir/lib$dll.a"
  # What the import library holds besides imports (libgdiplus.a: the variables behind
  # the C++ wrappers' cached string formats and font families) comes along.
  extras="$outdir/$dll.extras"
  rm -rf "$extras"; mkdir -p "$extras"
  members=$("$triple-nm" -A "$sysroot/lib$dll.a" 2>/dev/null | awk -F: '
    { member = $2; all[member] = 1 }
    / I |_head_|_iname/ { imports[member] = 1 }
    END { for (m in all) if (!(m in imports)) print m }')
  if [ -n "$members" ]; then
    (cd "$extras" && "$triple-ar" x "$sysroot/lib$dll.a" $members)
    "$triple-ar" rs "$outdir/lib$dll.a" "$extras"/*
  fi
  rm -rf "$extras"
done
