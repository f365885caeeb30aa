#!/usr/bin/env bash
# The skin cost bench on an older revision and on this tree in one Wine session: the costliest
# skin of each class the layout budget accepts, old beside new, then the refused skins on this
# tree alone (an older revision hangs on them or runs out of memory). One case a process, each
# bounded by LIMIT seconds. The older revision is exported, given this tree's bench sources, and
# only the bench is built.
# Usage: bench/SkinCostBench.sh [BUILD_DIR] [OLD_REVISION] [LIMIT]
#        (defaults: ./build main 60; BUILD_DIR must hold this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
old=${2:-main}
limit=${3:-60}
new_bench=$build/win/bench/SkinCostBench.exe
[ -f "$new_bench" ] || { echo "missing $new_bench: build first (cmake --build $build/win --target SkinCostBench)" >&2; exit 2; }

old_root=$build/skin-cost-bench-old
rm -rf "$old_root/src"
mkdir -p "$old_root/src"
git -C "$root" archive "$old" | tar -x -C "$old_root/src"
cp -r "$root/third_party/minizip" "$old_root/src/third_party/"
cp "$root"/bench/{SkinCostBench.cpp,SkinCostBench.cmake,PeakMemory.h} "$old_root/src/bench/"
# The same skins on both sides.
cp "$root"/tests/core/hostile/SkinCostInputs.{cpp,h} "$old_root/src/tests/core/hostile/"
grep -q SkinCostBench.cmake "$old_root/src/bench/CMakeLists.txt" ||
  echo 'include(${CMAKE_CURRENT_SOURCE_DIR}/SkinCostBench.cmake)' >>"$old_root/src/bench/CMakeLists.txt"
cmake -S "$old_root/src" -B "$old_root/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$old_root/src/cmake/toolchain-mingw.cmake" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$old_root/win" --target SkinCostBench -j 4 >/dev/null
old_bench=$old_root/win/bench/SkinCostBench.exe

work=$(mktemp -d /tmp/zvskincost.XXXXXX)
. "$root/scripts/wine-env.sh"
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start
winpath() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
old_label="old $(git -C "$root" rev-parse --short "$old")"
new_label="new $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet || echo '+')"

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
