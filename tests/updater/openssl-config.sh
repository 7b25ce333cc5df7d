#!/usr/bin/env bash
# openssl-config.sh MODULE ORVANE UPDATER ORVANE_DATABASE ORVANE_PUBLISH
# None of the four programs reads an OpenSSL configuration: with OPENSSL_CONF naming a planted
# file whose provider module is MODULE (a library that writes a marker file when it is loaded),
# each program does what makes OpenSSL start (a key pair, a database connection, a signature
# key), and the module must never be loaded. The openssl command reading the same file first
# shows that the planted file does load the module when read.
set -uo pipefail
module=$(realpath "$1") orvane=$2 updater=$3 database=$4 publish=$5
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
marker=$work/module-loaded
cat > "$work/planted.cnf" <<CNF
openssl_conf = init
[init]
providers = providers
[providers]
planted = planted
[planted]
module = $module
activate = 1
CNF
export OPENSSL_CONF=$work/planted.cnf PLANTED_MODULE_MARKER=$marker QT_QPA_PLATFORM=offscreen
failures=0
check() { # WHAT: the marker must not exist
  if [ -e "$marker" ]; then echo "FAIL: $1 loaded the module the planted configuration names"; failures=$((failures + 1));
  else echo "ok: $1 read no OpenSSL configuration"; fi
  rm -f "$marker"
}

openssl list -providers >/dev/null 2>&1
[ -e "$marker" ] || { echo "FAIL: the openssl command did not load the planted module: the test shows nothing"; exit 1; }
echo "ok: the openssl command, reading the planted configuration, loaded the module"
rm -f "$marker"

# A configuration read here breaks the key generation too; the other programs are still tried,
# with a public key of the right form.
if ! "$publish" keygen "$work/publisher.pem" "$work/publisher.pub" >/dev/null 2>&1; then
  echo "FAIL: orvane-publish keygen"; failures=$((failures + 1))
  echo "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=" > "$work/publisher.pub"
fi
check "orvane-publish keygen"

echo wrong > "$work/password"
"$database" --server 127.0.0.1 --port 1 --database orvane --user nobody --tls-mode off \
  --password-file "$work/password" check >/dev/null 2>&1
[ $? -eq 3 ] || echo "note: orvane-database did not end with 'server not reached'"
check "orvane-database connecting"

# The two windowed programs read their settings beside themselves: copies in folders of their own,
# their settings naming a server that refuses connections. Each ends in a message box nobody
# answers, so it is stopped after a while; the connection has been tried by then.
settings() {
  cat <<INI
[Database]
Server=127.0.0.1
Port=1
Database=orvane
User_Name=nobody
Password=wrong
TlsMode=off
[Digest]
ShortPepperCore=abcd1234
LongPepperCore=abcd efghij123
[Web]
HelpSiteBaseAddress=https://help.example.com/
BibleSiteBaseAddress=https://bible.example.com/
[Updater]
DownloadBaseAddress=https://127.0.0.1:1/online/
PublisherPublicKey=$(cat "$work/publisher.pub")
INI
}
for program in "$orvane" "$updater"; do
  folder=$work/$(basename "$program")-folder
  mkdir -m 700 "$folder"
  cp "$program" "$folder/"
  settings > "$folder/Orvane Accounting.ini"
  timeout -s KILL 20 "$folder/$(basename "$program")" >/dev/null 2>&1
  check "$(basename "$program") starting and connecting"
done

[ $failures -eq 0 ]
