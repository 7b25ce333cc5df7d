#!/usr/bin/env bash
# Empties the layout folders of the Wine prefix the tests run in: on Windows the program keeps its
# layouts in the user's own folder under C:\Orvane Accounting\ (or, when that cannot be made safe,
# in the user's local application data), which the window suites' private layout folder does not
# replace; they start from an empty one.
set -euo pipefail
wine_run=$(cd "$(dirname "$0")/../../scripts/lib" && pwd)/wine-run
for windows_path in 'C:\Orvane Accounting' "C:\\users\\$(id -un)\\AppData\\Local\\Orvane Accounting"; do
  folder=$("$wine_run" winepath -u "$windows_path" 2>/dev/null | tr -d '\r')
  [ -n "$folder" ] || { echo "clear-layout-folder.sh: Wine gave no path for $windows_path" >&2; exit 1; }
  rm -rf "$folder"
done
