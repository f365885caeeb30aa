#!/usr/bin/env bash
# Installer bench: size of the stripped installer.exe and its start-up time against a bare
# Win32 window built with the same toolchain and flags, and against a window that takes the
# installer's window steps without its skin; the switch from the start page to the custom page;
# at 100 % and 200 % (LogPixels 96 and 192), with the installer of an older revision taking its
# turn in every round. Runs under its own Xvfb and Wine prefix.
# Usage: bench/InstallerBench.sh [BUILD_DIR] [runs] [OLD_REVISION]
#        (defaults: ./build 15 main; an empty OLD_REVISION or "none" leaves the older one out)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
runs=${2:-15}
old=${3-main}
[ "$old" = none ] && old=
win=$build/win
installer=$(cat "$win/bench/installer-bench.cfg" 2>/dev/null)
harness=$win/bench/InstallerBench.exe
bare=$win/bench/InstallerBenchWindow.exe
steps=$win/bench/InstallerBenchSteps.exe
for f in "${installer:-$win/bench/installer-bench.cfg}" "$harness" "$bare" "$steps"; do
  [ -f "$f" ] || { echo "missing $f: build first (BUILD_DIR=$build bash scripts/build.sh)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/zvbench.XXXXXX)
. "$root/scripts/wine-env.sh"
trap 'wine_env_stop; rm -rf "$work"' EXIT
# The strip and the Wine loader that match the build (64-bit unless configured with ZV_WIN_ARCH=i686).
ZV_WIN_ARCH=$(zv_build_arch "$build")
export ZV_WIN_ARCH
strip=$ZV_WIN_ARCH-w64-mingw32-strip

# A Release build strips the installer itself; the baselines are stripped here to match.
cp "$installer" "$work/installer.exe"
"$strip" -o "$work/bare.exe" "$bare"
"$strip" -o "$work/steps.exe" "$steps"
old_installer=
if [ -n "$old" ]; then
  . "$root/bench/old_bench.sh"
  # Only the installer is built from the older revision. "InstallerBench.cpp" is named where the
  # helper wants a bench CMake file to include: bench/CMakeLists.txt names it already, so nothing
  # is added to the older tree.
  # The helper's own status is that of its last echo: the program's presence tells.
  rm -f "$build/installer-old/win/setup/installer.exe"
  zv_build_old_bench "$build" "$old" installer-old installer InstallerBench.cpp >/dev/null
  [ -f "$build/installer-old/win/setup/installer.exe" ] ||
    { echo "the installer of $old did not build" >&2; exit 2; }
  cp "$build/installer-old/win/setup/installer.exe" "$work/old-installer.exe"
  old_installer=$work/old-installer.exe
  echo "older installer: $old ($(git -C "$root" rev-parse --short "$old")), $(stat -c %s "$work/old-installer.exe") bytes"
fi
size=$(stat -c %s "$work/installer.exe")
bare_size=$(stat -c %s "$work/bare.exe")
megabytes() { awk "BEGIN{printf \"%.2f\", $1/1048576}"; }
echo "$ZV_WIN_ARCH build"
echo "installer.exe as built: $size bytes ($(megabytes "$size") MB, goal <= 1.50 MB)"
echo "bare window stripped:   $bare_size bytes"

# The figures of bench/README.md that follow from the code are written here, between its markers,
# not typed there: from a Release build only, which is what ships.
readme=$root/bench/README.md
begin='<!-- begin: written by bench/InstallerBench.sh -->'
end='<!-- end: written by bench/InstallerBench.sh -->'
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$win/CMakeCache.txt" 2>/dev/null)
thousands() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
if [ "$build_type" = Release ] && grep -qxF "$begin" "$readme" && grep -qxF "$end" "$readme"; then
  {
    echo
    echo "    installer.exe as built ($ZV_WIN_ARCH, Release, stripped, skin inside): $(thousands "$size") bytes ($(megabytes "$size") MB); goal at most 1.50 MB"
    echo "    bare window, stripped: $(thousands "$bare_size") bytes"
    echo
  } > "$work/readme-block"
  awk -v b="$begin" -v e="$end" -v f="$work/readme-block" '
    $0 == b { print; while ((getline line < f) > 0) print line; skip = 1; next }
    $0 == e { skip = 0 }
    !skip' "$readme" > "$work/README.md" && cp "$work/README.md" "$readme" &&
    echo "sizes written to $readme"
else
  echo "bench/README.md left alone (a $build_type build, or no markers)"
fi

wine_env_start || exit 2
winpath() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
status=0
for dpi in 96 192; do
  echo "--- $(((dpi * 100 + 48) / 96)) % (LogPixels $dpi; the bare window stays 700 x 420)"
  wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1 || { status=2; continue; }
  timeout 1200 "$WINE" "$harness" "$(winpath "$work/installer.exe")" "$(winpath "$work/bare.exe")" "$runs" \
    "$(winpath "$work/steps.exe")" ${old_installer:+"$(winpath "$old_installer")"} </dev/null \
    >"$work/bench.log" 2>&1 || status=$?
  cat "$work/bench.log"
done
exit $status
