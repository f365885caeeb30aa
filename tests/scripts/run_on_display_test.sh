#!/usr/bin/env bash
# scripts/run.sh on a display of the user's (a private 1366x768 Xvfb stands in for it), against a
# tree that is built already: it builds nothing, and the installer's window opens centred on that
# display. Usage: run_on_display_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
screen=1366x768
want_x=$(((1366 - 700) / 2))
want_y=$(((768 - 420) / 2))

log=$(mktemp /tmp/zvrun-test.XXXXXX)
# Only the display: the Wine session is run.sh's to make on it. Xvfb picks a free number; with
# other runs on the machine, a server going away on the same number was seen to take the new
# one's socket with it, so the display must answer before it is used.
xvfb=
for _ in 1 2 3; do
  rm -f "$log.display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$log.display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$log.display" ] && break; sleep 0.05; done
  if [ -s "$log.display" ] && xdpyinfo -display ":$(head -n1 "$log.display")" >/dev/null 2>&1; then
    break
  fi
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  xvfb=
done
[ -n "$xvfb" ] || { echo "FAIL: no Xvfb display"; exit 1; }
export DISPLAY=:$(head -n1 "$log.display")
run_pid=
finish() {
  if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
    kill -TERM "$run_pid" 2>/dev/null
    # run.sh ends its Wine session on the signal; bounded, then its whole group goes.
    for _ in $(seq 1 100); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$run_pid" 2>/dev/null
  fi
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -f "$log" "$log.display"
}
trap finish EXIT
fail() { echo "FAIL: $*"; echo "--- run.sh said:"; cat "$log"; exit 1; }

# A group of its own, so that the wine processes it starts go with it in the end.
env -u CI -u WINEPREFIX -u WINESERVER -u WINE DISPLAY="$DISPLAY" BUILD_DIR="$build" \
  setsid bash "$src/scripts/run.sh" >"$log" 2>&1 &
run_pid=$!

# A layered window is shown first at 0,0 and then replaced where the program placed it: wait for
# the placed one (generously: a fresh Wine prefix under load takes its time).
geometry=
for _ in $(seq 1 1200); do
  kill -0 "$run_pid" 2>/dev/null || fail "run.sh ended before the window was placed"
  for w in $(xdotool search --onlyvisible --name '^Tessaly$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | tr '\n' ' ')
    case " $geometry" in *" X=$want_x Y=$want_y "*) break 2 ;; esac
  done
  sleep 0.1
done
echo "installer window: $geometry"
case " $geometry" in
  *" X=$want_x Y=$want_y WIDTH=700 HEIGHT=420 "*) ;;
  *) fail "the window is not centred on the $screen display at $want_x,$want_y: '$geometry'" ;;
esac
grep -q "a first build takes" "$log" || fail "run.sh did not say a first build takes minutes"
grep -q "ninja: no work to do" "$log" || fail "a run on a built tree built something"
grep -q "BadWindow" "$log" && fail "an X error"
echo "PASS"
