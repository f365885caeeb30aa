#!/usr/bin/env bash
# The skin cost bench on an older revision and on this tree in one Wine session, one case a run
# each (a case that hangs or crashes on one side ends that run alone).
# Usage: bench/SkinCostBench.sh [BUILD_DIR] [OLD_REVISION]
#        (defaults: ./build main; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" SkinCostBench)

# The same bench sources and input generators on both sides.
old_bench=$(zv_build_old_bench "$build" "$old" skin-cost-old SkinCostBench SkinCostBench.cmake \
  bench/SkinCostBench.cpp \
  bench/SkinCostBench.cmake \
  bench/PeakMemory.h \
  tests/core/hostile/ImageBytes.cpp \
  tests/core/hostile/ImageBytes.h)

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
zv_bench_labels "$old"
echo "SkinCostBench: build, lay out and paint twice (then scrolled to the end) in a 700 x 420 window; budget 1000 ms, 256 MiB"
"$WINE" "$new_bench" list | tr -d '\r' | while read -r index name; do
  printf '%s\n' "$name"
  printf '  %-14s' "$old_label"; "$WINE" "$old_bench" "$index" </dev/null | tr -d '\r' || true
  printf '  %-14s' "$new_label"; "$WINE" "$new_bench" "$index" </dev/null | tr -d '\r' || true
done
