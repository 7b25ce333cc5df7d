#!/usr/bin/env bash
# The local server that scripts/run starts for a user's books reports a commit done only once it
# is on disk (innodb_flush_log_at_trx_commit = 1), whether the server starts now or an earlier
# start left it running with the faster setting. Prints what it saw; fails on the first mismatch.
set -euo pipefail
top=${1:?source folder}
. "$top/scripts/lib/mariadb.sh"

if ! grep -qx 'mariadb_start_books "$server"' "$top/scripts/run"; then
  echo "scripts/run does not start its server with mariadb_start_books" >&2
  exit 1
fi

# A short path: a socket path has at most 107 characters.
folder=$(mktemp -d /tmp/orvane-books-XXXXXX)
trap 'mariadb_stop "$folder"; rm -rf "$folder"' EXIT

expect() {   # what happened, the setting it must have left
  local seen
  seen=$(mariadb_sql "$folder" -N -e 'SELECT @@GLOBAL.innodb_flush_log_at_trx_commit')
  echo "$1: innodb_flush_log_at_trx_commit = $seen"
  if [ "$seen" != "$2" ]; then
    echo "expected $2" >&2
    exit 1
  fi
}

mariadb_start_books "$folder"
expect "started for the books" 1
# Its temporary tables stay in its own folder: a server starting elsewhere clears only its own.
tmpdir=$(mariadb_sql "$folder" -N -e 'SELECT @@GLOBAL.tmpdir')
echo "temporary folder: $tmpdir"
if [ "$tmpdir" != "$(realpath "$folder")/tmp" ]; then
  echo "expected $(realpath "$folder")/tmp" >&2
  exit 1
fi
mariadb_stop "$folder"

mariadb_start "$folder" --innodb-flush-log-at-trx-commit=2
expect "left running by a start with the faster setting" 2
mariadb_start_books "$folder"
expect "reused for the books" 1
