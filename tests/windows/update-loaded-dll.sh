#!/usr/bin/env bash
# update-loaded-dll.sh PROGRAM_FOLDER BUILD_PREFIX BOOKS PUBLISH
# Under Wine, in a Wine prefix of its own: the updater updates libcrypto, a DLL it has loaded
# itself while it puts files in place. A newer libcrypto (the installed one with bytes added at
# its end, which Windows loads all the same) is published, signed, on a web server of this
# machine and listed in the books' `file list`; the first run of Updater.exe fetches it, the
# second puts it in place although it is in use (set aside under .<name>.<n>.old when the system
# will not replace it), and the third removes what was set aside.
#   PROGRAM_FOLDER  the program folder the setup program installs (build-windows/setup/program)
#   BUILD_PREFIX    the dependencies' prefix (its offscreen platform plugin runs Updater.exe here)
#   BOOKS           end-to-end-books.exe (a database on the test server and its settings file)
set -uo pipefail
program=$(realpath "$1") prefix=$(realpath "$2") books=$(realpath "$3") publish=$(realpath "$4")
wine_run=$(cd "$(dirname "$0")/../../scripts/lib" && pwd)/wine-run
work=$(mktemp -d /tmp/orvane-update-dll.XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server=""
finish() {
  [ -z "$server" ] || kill "$server" 2>/dev/null
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -n 10 "$log"; }; done; exit 1; }
wineboot -i >/dev/null 2>&1; wineserver -w

dll=$(cd "$program" && ls libcrypto-*.dll | head -1)
[ -n "$dll" ] || fail "no libcrypto DLL in $program"
folder=$work/program
mkdir -p "$folder" "$work/site/online"
cp -a "$program/." "$folder/"
rm -f "$folder/Orvane.exe"   # nothing to start: the updater's work is what is looked at
mkdir -p "$folder/platforms"
cp "$prefix/plugins/platforms/qoffscreen.dll" "$folder/platforms/"

"$wine_run" "$publish" keygen "Z:$work/publisher.pem" "Z:$work/publisher.pub" >/dev/null || fail "orvane-publish keygen"
"$wine_run" "$books" "Z:$folder" tester "secret words" "Z:$work/publisher.pub" || fail "end-to-end-books"
ini=$folder/Orvane\ Accounting.ini
setting() { sed -n "s/^$1=//p" "$ini" | tr -d '\r"' | head -1; }

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" > "$work/web.out" 2>/dev/null &
server=$!
for _ in $(seq 50); do port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/web.out" | head -1); [ -n "$port" ] && break; sleep 0.2; done
[ -n "$port" ] || fail "the web server did not start"
sed -i "s|^\(DownloadBaseAddress=\)[^\r]*|\1http://127.0.0.1:$port/online/|" "$ini"

# The newer libcrypto, signed as version 1, and its row in the remote list.
cp "$program/$dll" "$work/site/online/$dll"
printf 'a newer %s\n' "$dll" >> "$work/site/online/$dll"
"$wine_run" "$publish" sign "Z:$work/publisher.pem" "Z:$work/site/online/$dll" 1 >/dev/null || fail "orvane-publish sign"
mariadb --protocol=TCP -h "$(setting Server)" -P "$(setting Port)" -u "$(setting User_Name)" \
  -p"$(setting Password)" "$(setting Database)" \
  -e "INSERT INTO \`file list\` (\`file name\`, version) VALUES ('$dll', 1)" || fail "the remote row"

run_updater() { # LOG
  WINEPATH= QT_QPA_PLATFORM=offscreen WINEQT_QPA_PLATFORM=offscreen \
    timeout -s KILL 120 wine "$folder/Updater.exe" > "$work/$1" 2>&1
  local status=$?
  [ $status -eq 0 ] || fail "Updater.exe ended with $status (137: still waiting, a message box shown)"
}

run_updater first-run.log
cmp -s "$folder/Downloaded/$dll" "$work/site/online/$dll" || fail "the first run did not fetch $dll"
echo "ok: the first run fetched the newer $dll"

run_updater second-run.log
cmp -s "$folder/$dll" "$work/site/online/$dll" || fail "the second run did not put $dll in place (it waits: $(ls -A "$folder/Downloaded" | paste -sd ' '))"
aside=$(cd "$folder" && ls -A | grep -E "^\.$dll\.[0-9]\.old\$" | paste -sd ' ')
echo "ok: the second run put the newer $dll in place, while the updater had it loaded" \
     "(${aside:+set aside as $aside}${aside:-Wine replaced it without setting it aside})"
[ -z "$(ls -A "$folder/Downloaded" | grep -v '^\.signatures$')" ] || fail "files still wait after the second run"

run_updater third-run.log
left=$(cd "$folder" && ls -A | grep -E '\.[0-9]\.old$' | paste -sd ' ')
[ -z "$left" ] || fail "the third run left what was set aside: $left"
cmp -s "$folder/$dll" "$work/site/online/$dll" || fail "the third run changed $dll"
echo "ok: the third run removed what was set aside, and $dll stays the newer one"
