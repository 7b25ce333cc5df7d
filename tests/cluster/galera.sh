#!/usr/bin/env bash
# galera.sh COMMAND BASE PORT [NODE]: a private Galera cluster of three MariaDB nodes on
# 127.0.0.1, each with its own folder BASE/nodeN (data, socket, pid, log).
#   start BASE PORT       make and start the three nodes: the first starts a new cluster, the
#                         others join it and take its state; root may connect over TCP
#   stop BASE PORT        stop every node by its process id
#   kill BASE PORT NODE   end node NODE at once (SIGKILL), as a power cut would
#   rejoin BASE PORT NODE start node NODE again; it takes what it missed from the others
#   status BASE PORT      each node's cluster size and state
# Node N takes the SQL port PORT+N and PORT+10+N, +20+N, +30+N for the cluster's own traffic,
# incremental and full state transfer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/mariadb.sh"

command=${1:?command}
base=$(realpath -m "${2:?base folder}")
port=${3:?first port}
nodes=(1 2 3)

node_dir() { echo "$base/node$1"; }
sql_port() { echo $((port + $1)); }
members() {
  local list=() n
  for n in "${nodes[@]}"; do list+=("127.0.0.1:$((port + 10 + n))"); done
  local IFS=,
  echo "${list[*]}"
}

# What every node runs with. Commits need not wait for the disk (the cluster keeps them on the
# other nodes, and this is test data). The program's own retries are what is tested, so the
# server does not retry a statement that lost to another node's write. A node that stops
# answering is given up after a few seconds rather than the production default's longer wait.
node_options() {   # node
  local n=$1
  echo --wsrep-on=ON --wsrep-provider=/usr/lib/galera/libgalera_smm.so \
    --wsrep-cluster-name=orvane-test --wsrep-node-name="node$n" \
    --wsrep-cluster-address="gcomm://$(members)" --wsrep-node-address=127.0.0.1 \
    --wsrep-node-incoming-address="127.0.0.1:$(sql_port "$n")" \
    --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$((port + 30 + n))" \
    "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:$((port + 10 + n));ist.recv_addr=127.0.0.1:$((port + 20 + n));gcache.size=64M;evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S;evs.install_timeout=PT6S" \
    --wsrep-retry-autocommit=0 --wsrep-slave-threads=2 \
    --binlog-format=ROW --innodb-autoinc-lock-mode=2 --innodb-flush-log-at-trx-commit=2 \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
    --skip-networking=0 --bind-address=127.0.0.1 --port="$(sql_port "$n")"
}

# The state a node killed in the middle had reached, so that it takes only what it missed
# (an incremental transfer) instead of a whole copy.
recovered_position() {   # node
  local dir
  dir=$(node_dir "$1")
  mariadb_paths "$dir"
  mkdir -p "$MDB_TMP"
  # shellcheck disable=SC2046
  mariadbd --no-defaults --datadir="$MDB_DATA" --tmpdir="$MDB_TMP" --user="$(id -un)" --log-error="$dir/recover.log" \
    $(node_options "$1") --wsrep-recover >/dev/null 2>&1 || true
  sed -n 's/.*WSREP: Recovered position: *\([^ ]*:[-0-9]*\).*/\1/p' "$dir/recover.log" | tail -1
}

# Starts a node and waits until it has joined and is in step with the cluster.
start_node() {   # node, further options
  local n=$1; shift
  local dir
  dir=$(node_dir "$n")
  # A joining node receives what it lacks through an rsync daemon, which runs as nobody when
  # root starts it, and which must then still be able to write the node's data folder.
  if [ "$(id -u)" -eq 0 ] && [ -d "$dir/data" ]; then chmod -R a+rwX "$dir/data"; fi
  # shellcheck disable=SC2046
  mariadb_start "$dir" $(node_options "$n") "$@" || return 1
  wait_synced "$n"
}

wait_synced() {   # node
  local i state
  for i in $(seq 1 600); do
    state=$(mariadb_sql "$(node_dir "$1")" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2)
    [ "$state" = Synced ] && return 0
    sleep 0.1
  done
  echo "node $1 did not come into step with the cluster (state: ${state:-none}); its log:" >&2
  tail -30 "$(node_dir "$1")/mariadb.log" >&2
  return 1
}

case "$command" in
  start)
    "$0" stop "$base" "$port"
    rm -rf "$base"
    start_node 1 --wsrep-new-cluster
    # The tests connect as root over TCP, from 127.0.0.1.
    mariadb_sql "$(node_dir 1)" -e "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
      GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION"
    # The other nodes begin as copies of the first, stopped cleanly, so they join in step
    # without a transfer; the first then starts the cluster again from its saved state.
    mariadb_stop "$(node_dir 1)"
    for n in 2 3; do
      mkdir -p "$(node_dir "$n")"
      cp -a "$(node_dir 1)/data" "$(node_dir "$n")/data"
    done
    start_node 1 --wsrep-new-cluster
    start_node 2
    start_node 3
    ;;
  stop)
    for n in "${nodes[@]}"; do mariadb_stop "$(node_dir "$n")"; done
    ;;
  kill)
    mariadb_paths "$(node_dir "${4:?node}")"
    kill -9 "$(cat "$MDB_PID")"
    while kill -0 "$(cat "$MDB_PID")" 2>/dev/null; do sleep 0.05; done
    rm -f "$MDB_PID" "$MDB_SOCKET"
    ;;
  rejoin)
    n=${4:?node}
    position=$(recovered_position "$n")
    if [ -n "$position" ]; then start_node "$n" --wsrep-start-position="$position"; else start_node "$n"; fi
    ;;
  status)
    for n in "${nodes[@]}"; do
      printf 'node %s: ' "$n"
      mariadb_sql "$(node_dir "$n")" -N -e "SHOW STATUS WHERE Variable_name IN
        ('wsrep_cluster_size', 'wsrep_local_state_comment')" 2>/dev/null | tr '\t\n' '= ' || printf 'down'
      echo
    done
    ;;
  *) echo "usage: $0 start|stop|kill|rejoin|status BASE PORT [NODE]" >&2; exit 2 ;;
esac
