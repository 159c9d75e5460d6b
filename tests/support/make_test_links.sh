#!/usr/bin/env bash
# Makes the links the folder tests point records and settings at. Wine shows a Unix
# symbolic link inside one of its drives as a reparse point (the stand-in for a junction),
# and Windows programs cannot make one under Wine (CreateSymbolicLinkW reports success and
# makes nothing), so the links are made here, before the test program starts:
#   SCRATCH/links/plain            a plain folder
#   SCRATCH/links/to_windows       -> the prefix's C:\windows
#   SCRATCH/links/to_plain         -> SCRATCH/links/plain (a link to a harmless place)
#   C:\nivora-links\NAME\to_windows -> C:\windows, inside the prefix's own drive_c
# NAME is the test program's name (the scratch folder's last part), so programs running at
# the same time do not share links.
set -euo pipefail
scratch=$1
links="$scratch/links"
mkdir -p "$links/plain"
ln -sfn "$WINEPREFIX/drive_c/windows" "$links/to_windows"
ln -sfn "$links/plain" "$links/to_plain"
inside="$WINEPREFIX/drive_c/nivora-links/$(basename "$scratch")"
mkdir -p "$inside"
ln -sfn ../../windows "$inside/to_windows"
