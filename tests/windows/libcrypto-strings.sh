#!/usr/bin/env bash
# libcrypto-strings.sh PROGRAM_FOLDER BUILD_PREFIX: the libcrypto the setup program installs names
# no folder of the machine it was built on. Every folder OpenSSL could read a configuration
# file from or load a module out of is one only administrators may write on Windows; the build's
# prefix, a Linux path, would read there as C:\root\... or the like, which any user may create.
set -euo pipefail
folder=$1 prefix=$2
dll=$(find "$folder" -maxdepth 1 -iname 'libcrypto-*.dll' -print -quit)
[ -n "$dll" ] || { echo "FAIL: no libcrypto DLL in $folder"; exit 1; }
strings -a "$dll" > "${TMPDIR:-/tmp}/libcrypto-strings.$$"
trap 'rm -f "${TMPDIR:-/tmp}/libcrypto-strings.$$"' EXIT
list=${TMPDIR:-/tmp}/libcrypto-strings.$$
failures=0
for wanted in 'C:/Program Files/Common Files/SSL' 'C:/Program Files/Common Files/SSL/engines-3' \
              'C:/Program Files/Common Files/SSL/ossl-modules'; do
  if grep -qxF "$wanted" "$list" || grep -qF "\"$wanted\"" "$list"; then echo "ok: names $wanted"
  else echo "FAIL: $(basename "$dll") does not name $wanted"; failures=$((failures + 1)); fi
done
for unwanted in "$prefix" "$(dirname "$prefix")" /root/ /home/ /usr/local; do
  if found=$(grep -F -- "$unwanted" "$list" | head -3) && [ -n "$found" ]; then
    echo "FAIL: $(basename "$dll") names $unwanted:"; echo "$found" | sed 's/^/  /'
    failures=$((failures + 1))
  else echo "ok: nothing under $unwanted"; fi
done
[ $failures -eq 0 ]
