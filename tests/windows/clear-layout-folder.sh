#!/usr/bin/env bash
# Empties the layout folder of the Wine prefix the tests run in (C:\Orvane Accounting\): on
# Windows the program keeps its layouts there, one folder for the whole machine, which the window
# suites' private layout folder does not replace; they start from an empty one.
set -euo pipefail
wine_run=$(cd "$(dirname "$0")/../../scripts/lib" && pwd)/wine-run
folder=$("$wine_run" winepath -u 'C:\Orvane Accounting' 2>/dev/null | tr -d '\r')
[ -n "$folder" ] || { echo "clear-layout-folder.sh: Wine gave no path for C:\\Orvane Accounting" >&2; exit 1; }
rm -rf "$folder"
