#!/usr/bin/env bash
# A script that sources wine-env.sh inside a running session (run.sh started by a test) inherits
# its ZV_WINE_TMP and WINEPREFIX: its own stop, even after a failed start, leaves that session be.
# Usage: wine_env_stop_test.sh SOURCE_DIR
set -uo pipefail
src=$1
outer=$(mktemp -d /tmp/zvouter.XXXXXX)
trap 'rm -rf "$outer"' EXIT
mkdir "$outer/prefix"
export ZV_WINE_TMP=$outer WINEPREFIX=$outer/prefix
# The start fails at once (no such display), as run.sh's did when its display went away.
bash -c '. "$1/scripts/wine-env.sh"; ZV_USE_DISPLAY=:zv-none wine_env_start 2>/dev/null; wine_env_stop' _ "$src"
if [ -d "$outer/prefix" ]; then
  echo "PASS"
else
  echo "FAIL: the stop of a script started inside the session deleted the session's prefix"
  exit 1
fi
