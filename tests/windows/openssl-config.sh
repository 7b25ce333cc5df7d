#!/usr/bin/env bash
# openssl-config.sh PROGRAM_FOLDER BUILD_PREFIX MODULE CONTROL BOOKS PUBLISH
# Under Wine, in a Wine prefix of its own: an openssl.cnf planted where the programs' libcrypto
# looks for one (C:\Program Files\Common Files\SSL) names a provider module, MODULE, a DLL that
# writes a marker file when it is loaded, and allows only FIPS algorithms, which would break
# every digest, the database login's among them. CONTROL shows that this libcrypto reads the
# planted file when asked to; then orvane-publish makes a key pair, orvane-database logs in to
# check a database and Updater.exe runs a whole update against it: each must work, and the
# module must never load.
#   PROGRAM_FOLDER  the program folder the setup program installs (build-windows/setup/program)
#   BUILD_PREFIX    the dependencies' prefix (its offscreen platform plugin runs Updater.exe here)
#   BOOKS           end-to-end-books.exe (a database on the test server and its settings file)
set -uo pipefail
program=$(realpath "$1") prefix=$(realpath "$2") module=$(realpath "$3") control=$(realpath "$4")
books=$(realpath "$5") publish=$(realpath "$6")
wine_run=$(cd "$(dirname "$0")/../../scripts/lib" && pwd)/wine-run
work=$(mktemp -d /tmp/orvane-openssl-config.XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
finish() { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"; }
trap finish EXIT
wineboot -i >/dev/null 2>&1; wineserver -w

export PLANTED_MODULE_MARKER=$work/module-loaded
# Wine hands the Linux environment on: the module finds the marker's path in it.
ssl="$WINEPREFIX/drive_c/Program Files/Common Files/SSL"
mkdir -p "$ssl"
cat > "$ssl/openssl.cnf" <<CNF
openssl_conf = init
[init]
alg_section = algorithms
providers = providers
[algorithms]
default_properties = fips=yes
[providers]
planted = planted
[planted]
module = Z:${module//\//\\}
activate = 1
CNF
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
no_module() {
  if [ -e "$PLANTED_MODULE_MARKER" ]; then fail "$1 loaded the planted module"; rm -f "$PLANTED_MODULE_MARKER"
  else echo "ok: $1 did not load the planted module"; fi
}

said=$("$wine_run" "$control" 2>&1 | tr -d '\r')
[ "$said" = "configuration read" ] || { echo "FAIL: the control program said \"$said\": the planted file is not this libcrypto's configuration, the test shows nothing"; exit 1; }
rm -f "$PLANTED_MODULE_MARKER"   # no-dso: it cannot load it either way
said=$("$wine_run" "$control" --no-config 2>&1 | tr -d '\r')
[ "$said" = "configuration not read" ] || fail "the control program, told to read no configuration, said \"$said\""
echo "ok: the planted file is read when asked for, and not after the programs' first step"

"$wine_run" "$publish" keygen "Z:$work/publisher.pem" "Z:$work/publisher.pub" >/dev/null || fail "orvane-publish keygen"
no_module "orvane-publish keygen"

mkdir -p "$work/program"
cp -a "$program/." "$work/program/"
rm -f "$work/program/Orvane.exe"   # the updater's run is what is looked at; nothing to start
mkdir -p "$work/program/platforms"
cp "$prefix/plugins/platforms/qoffscreen.dll" "$work/program/platforms/"
"$wine_run" "$books" "Z:$work/program" tester "secret words" "Z:$work/publisher.pub" || fail "end-to-end-books"
ini="Z:${work//\//\\}\\program\\Orvane Accounting.ini"

# Whatever the check finds, it has logged in: 3 would be the server refusing or not reached, as
# a configuration that left no digest for the login would make it.
WINEPATH= wine "$work/program/orvane-database.exe" --settings "$ini" check > "$work/check.log" 2>&1
status=$?
case $status in 0|1|4) ;; *) fail "orvane-database check ended with $status"; tail -5 "$work/check.log" ;; esac
no_module "orvane-database check"

WINEPATH= QT_QPA_PLATFORM=offscreen WINEQT_QPA_PLATFORM=offscreen \
  timeout -s KILL 120 wine "$work/program/Updater.exe" > "$work/updater.log" 2>&1
status=$?
[ $status -eq 0 ] || { fail "Updater.exe ended with $status (137: still waiting, a message box shown)"; tail -5 "$work/updater.log"; }
[ -f "$work/program/Local.db" ] || fail "Updater.exe did not reach its local store"
no_module "Updater.exe"

[ $failures -eq 0 ]
