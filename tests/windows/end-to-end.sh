#!/usr/bin/env bash
# end-to-end.sh SETUP BOOKS PUBLISH: the Windows setup program under Wine, from a fresh Wine
# prefix to the uninstaller, against the test run's private server.
#
#   SETUP    build-windows/orvane-accounting-<version>-setup.exe
#   BOOKS    end-to-end-books.exe (makes the database, its user and the settings file)
#   PUBLISH  orvane-publish.exe (the publisher's key the settings name)
#
# The setup program installs silently, handed the settings file; the installed Orvane.exe prints
# its version; the installed Updater.exe starts Orvane.exe, whose main window is found by its
# title; the login dialog, opened from the User menu and typed into, logs in, which the main
# window's title then says; the uninstaller removes what was installed. The installed programs run with no folder of the build on Wine's search
# path: what they need must have been installed.
set -euo pipefail
[ -f "$1" ] || { echo "end-to-end.sh: no setup program $1 (scripts/windows makes it)" >&2; exit 1; }
setup=$(realpath "$1") books=$(realpath "$2") publish=$(realpath "$3")
top=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$top/scripts/lib/wine-run

# Run on an X display with a window manager, as tests/gui/framed-display.sh gives one.
[ -n "${DISPLAY:-}" ] || { echo "end-to-end.sh: no X display" >&2; exit 1; }
unset QT_QPA_PLATFORM
for tool in wine wineboot wineserver xdotool; do
  command -v "$tool" >/dev/null || { echo "end-to-end.sh: $tool is not installed (scripts/windows installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orvane-end-to-end.XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
finish() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

step() { echo "--- $*"; }
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -n 20 "$log"; } >&2; done
  exit 1
}
# Waits up to $1 seconds for a window whose whole title is $2; prints its id.
window_titled() {
  local i id
  for ((i = 0; i < $1 * 5; i++)); do
    id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$2" | sed 's/[][\\.*^$]/\\&/g')\$" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  return 1
}
titles() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sort -u | paste -sd '|'; }

step "a fresh Wine prefix"
wineboot -i >/dev/null 2>&1
wineserver -w
drive_c=$WINEPREFIX/drive_c
profile=$drive_c/users/$(id -un)
program_folder=$profile/AppData/Local/Programs/Orvane\ Accounting
shortcut=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Orvane\ Accounting.lnk

step "the books: database, user, settings file"
mkdir -p "$work/keys" "$work/settings"
"$wine_run" "$publish" keygen "Z:$work/keys/publisher.pem" "Z:$work/keys/publisher.pub" >/dev/null
"$wine_run" "$books" "Z:$work/settings" tester "secret words" "Z:$work/keys/publisher.pub"
cp "$work/settings/Orvane Accounting.ini" "$work/settings.ini"

step "silent install"
wine "$setup" /S "/SETTINGS=Z:${work//\//\\}\\settings.ini"
wineserver -w
installed=()
while IFS= read -r f; do installed+=("${f#./}"); done < <(cd "$(dirname "$setup")/setup/program" && find . -type f | sort)
[ ${#installed[@]} -gt 10 ] || fail "the setup's file list has ${#installed[@]} files"
for f in "${installed[@]}"; do
  [ -f "$program_folder/$f" ] || fail "not installed: $f"
done
[ -f "$program_folder/Uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu entry"
cmp -s "$program_folder/Orvane Accounting.ini" "$work/settings.ini" || fail "the settings file was not installed"
echo "installed ${#installed[@]} files, the uninstaller, the Start-menu entry and the settings file"

step "Orvane.exe --version"
version=$(wine "$program_folder/Orvane.exe" --version 2>/dev/null | tr -d '\r') || true
expected="Orvane $(basename "$setup" | sed -n 's/^orvane-accounting-\(.*\)-setup\.exe$/\1/p')"
[ "$version" = "$expected" ] || fail "Orvane.exe --version printed \"$version\", not \"$expected\""
echo "$version"

step "Updater.exe starts Orvane.exe"
(cd "$work" && wine "C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Orvane Accounting\\Updater.exe" >"$work/updater.log" 2>&1 &)
main=$(window_titled 90 "Tarvenholt") || fail "no main window titled \"Tarvenholt\" (windows: $(titles))"
echo "main window \"$(xdotool getwindowname "$main")\""

step "login through the login dialog"
# User > Login by the keyboard, as a user would; a window just shown may not take the first keys,
# so the menu is tried again from the start until the dialog opens.
login=""
for attempt in 1 2 3 4 5; do
  xdotool windowactivate "$main" >/dev/null 2>&1 || true
  sleep 1
  xdotool key --clearmodifiers Escape Escape alt+u
  sleep 0.5
  xdotool key l
  if login=$(window_titled 6 "Login"); then break; fi
done
[ -n "$login" ] || fail "the login dialog did not open (windows: $(titles))"
xdotool windowactivate --sync "$login" >/dev/null 2>&1 || true
xdotool type --delay 50 tester
xdotool key Tab
xdotool type --delay 50 "secret words"
xdotool key Return
window_titled 30 "Tarvenholt - [User: tester]" >/dev/null \
  || fail "not logged in (windows: $(titles))"
echo "main window \"Tarvenholt - [User: tester]\""

step "uninstall"
wineserver -k
wine "$program_folder/Uninstall.exe" /S
wineserver -w
for f in "${installed[@]}" Uninstall.exe ApplicationRunningFile.txt; do
  [ ! -e "$program_folder/$f" ] || fail "left behind: $f"
done
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left behind"
! grep -q 'Uninstall\\\\Orvane Accounting' "$WINEPREFIX/user.reg" || fail "the uninstall entry is left in the registry"
left=$(cd "$program_folder" && find . -mindepth 1 | sort | paste -sd ' ')
# The updater's local store stays with its version floors, so installing again lets no older file in.
[ "$left" = "./Local.db ./Orvane Accounting.ini" ] \
  || fail "the program folder holds more than the settings file and the local store: $left"
echo "removed; the settings file and the local store stay"
echo "end-to-end: passed"
