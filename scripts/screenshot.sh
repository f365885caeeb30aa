#!/usr/bin/env bash
# Makes the documents' pictures from the build: the installer's four pages and its three message
# boxes at 100 %, written as small PNG files to docs/images (or OUT_DIR). The shots are those of
# tests/setup/e2e/screenshots.sh, taken on a private Xvfb with a compositor (xcompmgr, over its
# grey desktop), so that the window's shadow blends as on Windows (plain Xvfb draws it black).
# Usage: scripts/screenshot.sh [OUT_DIR]   (BUILD_DIR as in scripts/build.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${1:-$here/docs/images}

say() { echo "screenshot: $*" >&2; }

bash "$here/scripts/setup.sh"
say "building the installer's test builds and the shot tool"
BUILD_DIR=$build ZV_BUILD_TARGETS="installer_e2e_ok installer_e2e_fail zv_e2e_shot_tool zv_e2e_idle_setup" \
  bash "$here/scripts/build.sh"

. "$here/scripts/wine-env.sh"
work=$(mktemp -d /tmp/zvdocshots.XXXXXX)
compositor=
cleanup() {
  if [ -n "$compositor" ]; then
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
  fi
  wine_env_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

zv_xvfb_start
xcompmgr >/dev/null 2>&1 &
compositor=$!
sleep 0.5
kill -0 "$compositor" 2>/dev/null || { say "xcompmgr did not start on display $DISPLAY"; exit 1; }

# screenshots.sh makes its Wine session on this display and leaves the display to us.
ZV_USE_DISPLAY=$DISPLAY ZV_SHOT_DPIS=96 bash "$here/tests/setup/e2e/screenshots.sh" "$work/shots" "$build" >"$work/shots.log" 2>&1 ||
  { cat "$work/shots.log" >&2; say "the screenshots failed"; exit 1; }

mkdir -p "$out"
for name in page0-start page1-custom page2-progress page3-finish \
            msgbox-confirm-close msgbox-download-failed msgbox-folder-too-long; do
  # No metadata (no dates), so a picture changes only when the window does.
  convert "$work/shots/$name-100.png" -strip -define png:compression-level=9 "$out/$name.png"
  echo "$out/$name.png"
done
