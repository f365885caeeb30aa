#!/usr/bin/env bash
# The image cost bench on an older revision and on this tree, alternately in one Wine session:
# the older revision is exported, given this tree's bench sources, and only the bench is built.
# Usage: bench/ImageCostBench.sh [BUILD_DIR] [OLD_REVISION] [ROUNDS] [RUNS]
#        (defaults: ./build main 1 1; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
rounds=${3:-1}
runs=${4:-1}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" ImageCostBench)

# The same bench sources and input generators on both sides.
old_bench=$(zv_build_old_bench "$build" "$old" image-cost-old ImageCostBench ImageCostBench.cmake \
  bench/ImageCostBench.cpp \
  bench/ImageCostBench.cmake \
  bench/ImageCostInputs.cpp \
  bench/ImageCostInputs.h \
  bench/PeakMemory.h \
  tests/core/hostile/ImageBytes.cpp \
  tests/core/hostile/ImageBytes.h)

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
for round in $(seq "$rounds"); do
  echo "--- round $round"
  "$WINE" "$old_bench" "$runs" "old: $old $(git -C "$root" rev-parse --short "$old")" || true
  "$WINE" "$new_bench" "$runs" "new: $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet || echo '+changes')" || true
done
