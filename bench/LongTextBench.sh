#!/usr/bin/env bash
# The long text bench on an older revision and on this tree in one Wine session: a Text of 5,000
# lines drawn with GDI+, laid out and resized, and the white message box with 5,000 and 20,000
# lines, old beside new. One case a process, each bounded by LIMIT seconds.
# Usage: bench/LongTextBench.sh [BUILD_DIR] [OLD_REVISION] [LIMIT] [ROUNDS]
#        (defaults: ./build main 60 3; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
limit=${3:-60}
rounds=${4:-3}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" LongTextBench)

old_bench=$(zv_build_old_bench "$build" "$old" long-text-old LongTextBench LongTextBench.cmake \
  bench/BenchMedian.h \
  bench/LongTextBench.cpp \
  bench/LongTextBench.cmake)

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
zv_bench_labels "$old"

one() { # bench label case
  timeout "$limit" "$WINE" "$1" "$3" "$2" </dev/null 2>/dev/null | tr -d '\r' ||
    echo "$2 $3: not done within $limit s (or ended by a crash)"
}

for round in $(seq 1 "$rounds"); do
  echo "--- round $round"
  for c in text box5000 box20000; do
    one "$old_bench" "$old_label" "$c"
    one "$new_bench" "$new_label" "$c"
  done
done
