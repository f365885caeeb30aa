#!/usr/bin/env bash
# The tiny rich edit bench on an older revision and on this tree in one Wine session, one case and
# scale a run each (a case that hangs on one side ends that run alone).
# Usage: bench/RichEditTinyBench.sh [BUILD_DIR] [OLD_REVISION]
#        (defaults: ./build main; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
. "$root/bench/old_bench.sh"
new_bench=$(zv_new_bench "$build" RichEditTinyBench)

old_bench=$(zv_build_old_bench "$build" "$old" rich-edit-tiny-old RichEditTinyBench RichEditTinyBench.cmake \
  bench/RichEditTinyBench.cpp \
  bench/RichEditTinyBench.cmake \
  bench/PeakMemory.h)

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
zv_bench_labels "$old"
echo "RichEditTinyBench: 6 KB in a multi-line rich edit, its window resized; budget 1000 ms a step, 256 MiB above the start"
"$WINE" "$new_bench" list | tr -d '\r' | while read -r index name; do
  for dpi in 96 192; do
    printf '%s at %s dpi\n' "$name" "$dpi"
    printf '  %-22s' "$old_label"; "$WINE" "$old_bench" "$index" "$dpi" </dev/null | tr -d '\r' || true
    printf '  %-22s' "$new_label"; "$WINE" "$new_bench" "$index" "$dpi" </dev/null | tr -d '\r' || true
  done
done
