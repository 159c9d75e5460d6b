#!/usr/bin/env bash
# Fails when the installer's code starts a program or loads a DLL in a way that could
# reach a file planted beside it or in the working folder (see tools/program-starts.txt,
# which lists every reviewed call). Run from anywhere; checks the source folders of
# installer.exe.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
allowed="$repo/tools/program-starts.txt"
starts='\b(CreateProcess(AsUser|WithToken|WithLogon)?[AW]?|ShellExecute(Ex)?[AW]?|WinExec|_?w?system|_w?spawn[lv]p?e?|_w?exec[lv]p?e?|_?w?popen|LoadLibrary(Ex)?[AW]?|LoadPackagedLibrary)\s*\('
status=0
cd "$repo"
while IFS=: read -r file line text; do
  function=$(printf '%s\n' "$text" | grep -oE "$starts" | head -1 | sed -E 's/\s*\($//')
  where="$file:$line: $function"
  if ! grep -qE "^$file $function( |$)" "$allowed"; then
    echo "$where: not reviewed (add it to tools/program-starts.txt with why it is safe)"; status=1
  fi
  case "$function" in
    LoadLibrary|LoadLibraryA|LoadLibraryW)
      echo "$where: searches the executable's folder first; use LoadLibraryExW"; status=1 ;;
    LoadLibraryEx*)
      # The flags may follow on the next lines of the call.
      call=$(sed -n "${line},$((line + 3))p" "$file" | tr -d '\n')
      if ! printf '%s\n' "$call" | grep -qE 'LOAD_LIBRARY_SEARCH_SYSTEM32|LOAD_LIBRARY_AS_DATAFILE'; then
        echo "$where: neither LOAD_LIBRARY_SEARCH_SYSTEM32 nor LOAD_LIBRARY_AS_DATAFILE"; status=1
      fi ;;
  esac
  # A literal program or DLL name without a drive or root is found by a search.
  if printf '%s\n' "$text" | grep -qE "$starts"'\s*L?"[^":\\/]+"'; then
    echo "$where: bare or relative name"; status=1
  fi
done < <(grep -rnE "$starts" app ui kit engine net stats archive system common \
           --include='*.cpp' --include='*.h' | grep -vE '^[^:]+:[0-9]+:\s*//')
[ $status -eq 0 ] && echo "program starts and DLL loads: all reviewed"
exit $status
