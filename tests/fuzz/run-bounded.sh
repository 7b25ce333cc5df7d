#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs each for a few
# seconds, starting from a scratch copy of its seed corpus (the repository is not written).
# Exits non-zero when a target finds an input that crashes it, trips a sanitizer or breaks one
# of its checks; that input is kept under <build folder>/fuzz-findings/.
#
#   tests/fuzz/run-bounded.sh [build folder]      (default: build-fuzz at the top of the tree)
#   FUZZ_SECONDS=30 tests/fuzz/run-bounded.sh     (seconds per target, default 8)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${1:-$top/build-fuzz}"
seconds="${FUZZ_SECONDS:-8}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANE_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings="$build/fuzz-findings"
mkdir -p "$findings"

# Runs one target; its report goes to $scratch/<name>.log, its exit status to <name>.status.
run_one() {
  local name=$1 status=0
  mkdir -p "$scratch/$name"
  cp -R "$here/corpus/$name/." "$scratch/$name/"
  "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$name-" "$scratch/$name" >"$scratch/$name.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$name.status"
}

names=()
for corpus in "$here"/corpus/*/; do
  names+=("$(basename "$corpus")")
done
# As many targets at once as there are cores.
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  run_one "$name" &
done
wait

failed=0
for name in "${names[@]}"; do
  status=$(cat "$scratch/$name.status")
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$scratch/$name.log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$name: ${runs:-?} inputs in ${seconds} s, nothing found"
  else
    failed=1
    echo "fuzz_$name: FOUND A FAULT (exit status $status); the input is kept in $findings:"
    tail -n 40 "$scratch/$name.log"
  fi
done
exit "$failed"
