#!/usr/bin/env bash
# The skin cost bench on an older revision and on this tree in one Wine session, one case a run
# each (a case that hangs or crashes on one side ends that run alone).
# Usage: bench/SkinCostBench.sh [BUILD_DIR] [OLD_REVISION]
#        (defaults: ./build main; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
new_bench=$build/win/bench/SkinCostBench.exe
[ -f "$new_bench" ] || { echo "missing $new_bench: build first (cmake --build $build/win --target SkinCostBench)" >&2; exit 2; }

old_root=$build/skin-cost-old
rm -rf "$old_root/src"
mkdir -p "$old_root/src"
git -C "$root" archive "$old" | tar -x -C "$old_root/src"
cp -r "$root/third_party/minizip" "$old_root/src/third_party/"
cp "$root"/bench/{SkinCostBench.cpp,SkinCostBench.cmake,PeakMemory.h} "$old_root/src/bench/"
# The same input generators on both sides.
cp "$root"/tests/core/hostile/ImageBytes.{cpp,h} "$old_root/src/tests/core/hostile/"
grep -q SkinCostBench.cmake "$old_root/src/bench/CMakeLists.txt" ||
  echo 'include(${CMAKE_CURRENT_SOURCE_DIR}/SkinCostBench.cmake)' >>"$old_root/src/bench/CMakeLists.txt"
cmake -S "$old_root/src" -B "$old_root/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$old_root/src/cmake/toolchain-mingw.cmake" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$old_root/win" --target SkinCostBench -j 4 >/dev/null
old_bench=$old_root/win/bench/SkinCostBench.exe

. "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
old_label="old $(git -C "$root" rev-parse --short "$old")"
new_label="new $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet || echo '+changes')"
echo "SkinCostBench: build, lay out and paint twice (then scrolled to the end) in a 700 x 420 window; budget 1000 ms, 256 MiB"
"$WINE" "$new_bench" list | tr -d '\r' | while read -r index name; do
  printf '%s\n' "$name"
  printf '  %-14s' "$old_label"; "$WINE" "$old_bench" "$index" </dev/null | tr -d '\r' || true
  printf '  %-14s' "$new_label"; "$WINE" "$new_bench" "$index" </dev/null | tr -d '\r' || true
done
