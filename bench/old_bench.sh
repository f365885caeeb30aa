# Sourced by the benches that run an older revision beside this tree.
# zv_build_old_bench BUILD OLD NAME TARGET CMAKE_FILE FILE...: exports revision OLD into
# BUILD/NAME/src, gives it this tree's FILEs (paths from the repository root: the bench's sources
# and the input generators both sides share) and the bench's CMAKE_FILE in bench/, builds TARGET
# alone and prints the program's path. Needs $root, this repository.
zv_build_old_bench() {
  local build=$1 old=$2 name=$3 target=$4 include=$5
  shift 5
  local old_root=$build/$name
  rm -rf "$old_root/src"
  mkdir -p "$old_root/src"
  # Extracted with the time of extraction (-m): an archive keeps the commit's file times, and the
  # objects a later revision left in the same build folder would look newer than the older
  # sources and be linked in their place.
  git -C "$root" archive "$old" | tar -x -m -C "$old_root/src"
  cp -r "$root/third_party/minizip" "$old_root/src/third_party/"
  local file
  for file in "$@"; do
    cp "$root/$file" "$old_root/src/$file"
  done
  grep -q "$include" "$old_root/src/bench/CMakeLists.txt" ||
    echo "include(\${CMAKE_CURRENT_SOURCE_DIR}/$include)" >>"$old_root/src/bench/CMakeLists.txt"
  # ccache only where the machine has it: a fresh one does not.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$old_root/src" -B "$old_root/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$old_root/src/cmake/toolchain-mingw.cmake" "${launcher[@]}" >/dev/null
  cmake --build "$old_root/win" --target "$target" -j 4 >/dev/null
  echo "$old_root/win/bench/$target.exe"
}

# zv_new_bench BUILD TARGET: prints this tree's bench program, or says how to build it and fails.
zv_new_bench() {
  local exe=$1/win/bench/$2.exe
  [ -f "$exe" ] || { echo "missing $exe: build first (cmake --build $1/win --target $2)" >&2; return 2; }
  echo "$exe"
}

# zv_bench_labels OLD: sets old_label and new_label, the revisions the two columns ran ('+' marks
# uncommitted changes).
zv_bench_labels() {
  old_label="old $(git -C "$root" rev-parse --short "$1")"
  new_label="new $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet || echo '+')"
}
