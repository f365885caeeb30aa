#!/usr/bin/env bash
# CTest's emulator for cross-built tests: runs one Windows program under the prepared Wine
# environment, in a session checked (and replaced when hung) first.
if [ -z "${WINEPREFIX:-}" ] || [ -z "${WINE:-}" ]; then
  echo "wine-exec: no Wine environment; run the tests through scripts/test.sh" >&2
  exit 2
fi
. "$(dirname "$0")/wine-env.sh"
zv_session_check || exit 2
"$WINE" "$@"
rc=$?
# A crash ends a Wine program without a word: its exit code is then the only trace.
[ "$rc" = 0 ] || echo "wine-exec: $(basename "$1") ended with exit code $rc" >&2
exit "$rc"
