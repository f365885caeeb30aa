#!/usr/bin/env bash
# The APP.ini read bench on an older revision and on this tree in one Wine session.
# Usage: bench/AppIniBench.sh [BUILD_DIR] [OLD_REVISION] [RUNS] [KiB]
#        (defaults: ./build main 3 256; BUILD_DIR must hold this tree's build). An older reader
#        that looks to the file's end for each line's "=" takes minutes a read at 1024 KiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
runs=${3:-3}
kib=${4:-256}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" AppIniBench)
old_bench=$(zv_build_old_bench "$build" "$old" appini-old AppIniBench AppIniBench.cmake \
  bench/AppIniBench.cpp \
  bench/AppIniBench.cmake \
  bench/BenchClock.h \
  bench/BenchMedian.h)
work=$build/appini-bench
mkdir -p "$work"
win() { echo "Z:$1" | tr / '\\'; }

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
zv_bench_labels "$old"
printf '%-22s' "$old_label"; "$WINE" "$old_bench" "$(win "$work")" "$runs" "$kib" </dev/null | tr -d '\r'
printf '%-22s' "$new_label"; "$WINE" "$new_bench" "$(win "$work")" "$runs" "$kib" </dev/null | tr -d '\r'
