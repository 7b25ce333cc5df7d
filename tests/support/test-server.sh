#!/usr/bin/env bash
# test-server.sh start|stop FOLDER: the private MariaDB server of a test run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/mariadb.sh"
case "$1" in
  # Test data may be lost in a power cut, so commits need not wait for the disk.
  start) mariadb_stop "$2"; rm -rf "$2"; mariadb_start "$2" --innodb-flush-log-at-trx-commit=2 ;;
  stop)  mariadb_stop "$2" ;;
  *) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac
