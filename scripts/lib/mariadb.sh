# Starting and stopping a private MariaDB server in a folder of our own; sourced by the scripts.
# The server listens on a Unix socket only; its root account has no password and is reachable
# through that socket alone.

mariadb_paths() {   # $1 = base folder
  MDB_BASE=$(realpath -m "$1")
  MDB_DATA="$MDB_BASE/data"
  MDB_SOCKET="$MDB_BASE/mariadb.sock"
  MDB_PID="$MDB_BASE/mariadb.pid"
  MDB_LOG="$MDB_BASE/mariadb.log"
  # A server removes every file named #sql* in its temporary folder when it starts: each server
  # has a folder of its own, so that starting one never deletes another's on-disk temporary tables
  # under a statement it is running.
  MDB_TMP="$MDB_BASE/tmp"
}

mariadb_running() {   # $1 = base folder
  mariadb_paths "$1"
  [ -f "$MDB_PID" ] && kill -0 "$(cat "$MDB_PID")" 2>/dev/null && [ -S "$MDB_SOCKET" ]
}

# The server is started with InnoDB's durable default: a commit is on disk before it is reported
# done. Options after the folder are added to (and override) the server's options.
mariadb_start() {   # $1 = base folder, rest = further mariadbd options
  mariadb_paths "$1"; shift
  if mariadb_running "$MDB_BASE"; then return 0; fi
  mkdir -p "$MDB_BASE" "$MDB_TMP"
  if [ ! -d "$MDB_DATA/mysql" ]; then
    mariadb-install-db --no-defaults --datadir="$MDB_DATA" --user="$(id -un)" \
      --auth-root-authentication-method=normal --skip-test-db >"$MDB_BASE/install.log" 2>&1 \
      || { cat "$MDB_BASE/install.log" >&2; return 1; }
  fi
  rm -f "$MDB_SOCKET"
  mariadbd --no-defaults --datadir="$MDB_DATA" --socket="$MDB_SOCKET" --pid-file="$MDB_PID" --tmpdir="$MDB_TMP" \
    --skip-networking --user="$(id -un)" --log-error="$MDB_LOG" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-buffer-pool-size=128M \
    --sql-mode="STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION" "$@" >/dev/null 2>&1 &
  local i
  for i in $(seq 1 300); do
    if [ -S "$MDB_SOCKET" ] && mariadb --no-defaults -uroot --socket="$MDB_SOCKET" -e 'SELECT 1' >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "MariaDB did not start; its log:" >&2
  cat "$MDB_LOG" >&2 2>/dev/null
  return 1
}

# The server that holds a user's books (scripts/run): started durable, and a server left running
# by an earlier start with a laxer setting is made durable too.
mariadb_start_books() {   # $1 = base folder
  mariadb_start "$1" || return 1
  mariadb_sql "$1" -e 'SET GLOBAL innodb_flush_log_at_trx_commit = 1'
}

mariadb_stop() {   # $1 = base folder
  mariadb_paths "$1"
  [ -f "$MDB_PID" ] || return 0
  local pid
  pid=$(cat "$MDB_PID")
  kill "$pid" 2>/dev/null || return 0
  local i
  for i in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

mariadb_sql() {   # $1 = base folder, rest = mariadb client arguments
  mariadb_paths "$1"; shift
  mariadb --no-defaults -uroot --socket="$MDB_SOCKET" "$@"
}
