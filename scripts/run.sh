#!/usr/bin/env bash
# Builds the setup program and runs it in a Wine window: on the current DISPLAY, or, without one
# (and in CI), on a private Xvfb that nobody sees.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}

say() { echo "run: $*" >&2; }

bash "$here/scripts/setup.sh"
say "building the installer (a first build takes several minutes; later runs build only what changed)"
BUILD_DIR=$build ZV_BUILD_TARGETS=installer bash "$here/scripts/build.sh"

prog=$build/win/setup/installer.exe
. "$here/scripts/wine-env.sh"
ZV_WIN_ARCH=$(zv_build_arch "$build")
export ZV_WIN_ARCH
# The Wine session belongs to the display the window is shown on: Wine sizes its screen, and
# places windows, by the display its services started on.
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  export ZV_USE_DISPLAY=$DISPLAY
else
  unset ZV_USE_DISPLAY
  if [ -n "${CI:-}" ]; then
    say "CI is set: the installer runs on a private Xvfb display, not on the screen"
  else
    say "no DISPLAY is set: the installer runs on a private Xvfb display, which is not visible"
  fi
fi
trap wine_env_stop EXIT
# A signal ends the run and the Wine session with it.
trap 'exit 130' INT TERM
wine_env_start
if [ -z "${ZV_USE_DISPLAY:-}" ]; then
  say "it is display $DISPLAY (${ZV_XVFB_SCREEN:-1600x1200x24}); a picture of it: DISPLAY=$DISPLAY import -window root shot.png"
  say "the run ends when the installer does; Ctrl+C ends it now"
fi
# In the background, so that a signal reaches the trap while the installer runs.
"$WINE" "$prog" &
wait $!
