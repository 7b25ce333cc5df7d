#!/usr/bin/env bash
# cluster-tests.sh TOOL TESTS BASE PORT: starts a Galera cluster of three nodes (galera.sh),
# makes the program's database on it with orvane-database, checks it on every node, runs the
# cluster suite TESTS, and stops the nodes by their process ids however it ends.
set -euo pipefail
tool=${1:?orvane-database}
tests=${2:?tst_cluster}
base=${3:?base folder}
port=${4:?first port}
here=$(cd "$(dirname "$0")" && pwd)
galera() { bash "$here/galera.sh" "$1" "$base" "$port" "${@:2}"; }
trap 'galera stop' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

started=$SECONDS
galera start
echo "three nodes in step after $((SECONDS - started)) s"

# The tool's settings: every node, in order, as the program would name them.
settings() {   # file, servers
  cat >"$1" <<INI
[Database]
Server="$2"
Database=orvane
User_Name=root
Password=
TlsMode=off
INI
  chmod 600 "$1"
}
all="127.0.0.1:$((port + 1)),127.0.0.1:$((port + 2)),127.0.0.1:$((port + 3))"
settings "$base/cluster.ini" "$all"
"$tool" --settings "$base/cluster.ini" create || fail "create on the cluster"
for n in 1 2 3; do
  settings "$base/node$n.ini" "127.0.0.1:$((port + n))"
  "$tool" --settings "$base/node$n.ini" check || fail "check on node $n"
done

# An upgrade on a cluster: refused while the program may be working, with what to do instead;
# done when told the program is stopped, and then sound on every node.
. "$here/../../scripts/lib/mariadb.sh"
mariadb_sql "$base/node1" -e 'CREATE DATABASE orvane_old'
sed '/^-- Version 2:/,$d' "$here/../../orvane/db/schema.sql" | mariadb_sql "$base/node1" orvane_old
code=0; said=$("$tool" --settings "$base/node2.ini" --database orvane_old upgrade 2>&1) || code=$?
[ "$code" -eq 4 ] || fail "upgrade on a cluster ended with $code, not 4: $said"
case "$said" in *"upgrade --users-stopped"*) ;; *) fail "upgrade on a cluster did not say what to do: $said" ;; esac
[ "$(mariadb_sql "$base/node3" -N -e "SELECT COUNT(*) FROM information_schema.TABLES
     WHERE TABLE_SCHEMA = 'orvane_old' AND TABLE_NAME = 'schema version'")" = 0 ] \
  || fail "the refused upgrade changed the database"
"$tool" --settings "$base/node2.ini" --database orvane_old --users-stopped upgrade || fail "upgrade --users-stopped"
for n in 1 2 3; do
  "$tool" --settings "$base/node$n.ini" --database orvane_old check || fail "check after the upgrade on node $n"
done

# ORVANE_CLUSTER_CASES may name the suite's cases to run, as its command line takes them.
# shellcheck disable=SC2086
ORVANE_CLUSTER_BASE=$base ORVANE_CLUSTER_PORT=$port "$tests" ${ORVANE_CLUSTER_CASES:-}
echo "cluster suite done after $((SECONDS - started)) s"
