#!/usr/bin/env bash
# test-server.sh start FOLDER [PORT] | stop FOLDER: the private MariaDB server of a test run, on
# the Unix socket in FOLDER, and with PORT on 127.0.0.1 too (for tests run under Wine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/mariadb.sh"
case "$1" in
  # Test data may be lost in a power cut, so commits need not wait for the disk.
  start)
    tcp=()
    if [ -n "${3:-}" ]; then tcp=(--skip-networking=0 --bind-address=127.0.0.1 --port="$3"); fi
    mariadb_stop "$2"; rm -rf "$2"; mariadb_start "$2" --innodb-flush-log-at-trx-commit=2 "${tcp[@]}" ;;
  stop)  mariadb_stop "$2" ;;
  *) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac
