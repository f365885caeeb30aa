#!/usr/bin/env bash
# The layout cost bench on an older revision and on this tree in one Wine session: the costliest
# skin of each class the layout budget accepts, old beside new, then the refused skins on this
# tree alone (an older revision hangs on them or runs out of memory). One case a process, each
# bounded by LIMIT seconds.
# Usage: bench/LayoutCostBench.sh [BUILD_DIR] [OLD_REVISION] [LIMIT]
#        (defaults: ./build main 60; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
limit=${3:-60}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" LayoutCostBench)

# The same bench sources and skins on both sides.
old_bench=$(zv_build_old_bench "$build" "$old" layout-cost-old LayoutCostBench LayoutCostBench.cmake \
  bench/LayoutCostBench.cpp \
  bench/LayoutCostBench.cmake \
  bench/PeakMemory.h \
  tests/core/hostile/SkinCostInputs.cpp \
  tests/core/hostile/SkinCostInputs.h)

work=$(mktemp -d /tmp/zvlayoutcost.XXXXXX)
. "$root/scripts/wine-env.sh"
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start
winpath() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
zv_bench_labels "$old"

one() { # bench label set index
  local bench=$1 label=$2 set=$3 index=$4
  rm -f "$work"/*.xml
  timeout "$limit" "$WINE" "$bench" "$(winpath "$work")" "$set" "$index" "$label" </dev/null 2>/dev/null |
    tr -d '\r' || echo "$label case $set $index: not done within $limit s (or ended by a crash)"
}

echo "--- costliest accepted skin of each class (time and peak memory of build, layout, paint, teardown)"
count=$("$WINE" "$new_bench" "$(winpath "$work")" accepted </dev/null 2>/dev/null | tr -d '\r')
for index in $(seq 0 $((count - 1))); do
  one "$old_bench" "$old_label" accepted "$index"
  one "$new_bench" "$new_label" accepted "$index"
done
echo "--- refused skins, this tree"
count=$("$WINE" "$new_bench" "$(winpath "$work")" refused </dev/null 2>/dev/null | tr -d '\r')
for index in $(seq 0 $((count - 1))); do
  one "$new_bench" "$new_label" refused "$index"
done
