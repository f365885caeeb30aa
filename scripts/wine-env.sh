#!/usr/bin/env bash
# Source this file: wine_env_start brings up Xvfb, a fresh prefix and one persistent wineserver;
# wine_env_stop ends exactly what it started.
#
# ZV_USE_DISPLAY names a display that is already there (the user's own): the session (prefix,
# wineserver, services) is made on it instead of on a new Xvfb, so Wine takes its screen size,
# and wine_env_stop leaves that display alone.
#
# ZV_WIN_ARCH (x86_64 by default, or i686) picks the Wine loader. The 64-bit loader is called by its
# path: Debian's `wine` command takes the 32-bit loader whenever wine32 is installed, and that loader
# cannot run at all on machines without 32-bit emulation. Exports WINE and WINESERVER for callers.
_zv_pids=()

# Prints the Windows architecture a build tree was configured for (x86_64 when unknown).
zv_build_arch() {
  local cache=$1/win/CMakeCache.txt arch=
  [ -f "$cache" ] && arch=$(sed -n 's/^ZV_WIN_ARCH:[A-Z]*=//p' "$cache")
  echo "${arch:-x86_64}"
}

zv_wine_select() {
  case "${ZV_WIN_ARCH:-x86_64}" in
    x86_64)
      export WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64 WINEARCH=win64 ;;
    i686)
      # The 32-bit loader in a 64-bit prefix: a 32-bit program on 64-bit Windows, under WOW64, as
      # users run it (needs wine32:i386 and a machine that runs 32-bit code).
      export WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver WINEARCH=win64 ;;
    *) echo "wine-env: unknown ZV_WIN_ARCH '$ZV_WIN_ARCH'" >&2; return 2 ;;
  esac
  if [ ! -x "$WINE" ]; then
    echo "wine-env: $WINE is missing (run scripts/setup.sh)" >&2
    return 2
  fi
}

# Runs one Wine command, up to three times. Under load a `reg add` on a fresh prefix was seen to
# fail now and then, and under set -e that ended the caller without a word. A failure that stays
# is named with the command's last lines. Usage: wine_try WHAT COMMAND...
wine_try() {
  local what=$1 try rc=0 log
  shift
  log=$(mktemp /tmp/zvwine-try.XXXXXX)
  for try in 1 2 3; do
    "$@" >"$log" 2>&1 </dev/null && { rm -f "$log"; return 0; }
    rc=$?
    sleep 0.5
  done
  echo "wine-env: $what failed three times (exit $rc):" >&2
  tail -n 5 "$log" >&2
  rm -f "$log"
  return 2
}

# `reg` in the current prefix, through wine_try. Usage: wine_reg add 'HKCU\...' /v NAME /d VALUE /f
wine_reg() {
  wine_try "reg $1 $2 ${4:-}" "$WINE" reg "$@"
}

wine_env_start() {
  zv_wine_select || return
  if [ -n "${ZV_USE_DISPLAY:-}" ]; then
    if ! xdpyinfo -display "$ZV_USE_DISPLAY" >/dev/null 2>&1; then
      echo "wine-env: display $ZV_USE_DISPLAY cannot be opened" >&2
      return 2
    fi
    export DISPLAY=$ZV_USE_DISPLAY
  else
    zv_xvfb_start || return
  fi
  zv_session_start
}

# A private Xvfb of ZV_XVFB_SCREEN (1600x1200x24 by default); exports DISPLAY.
zv_xvfb_start() {
  # A free display: another run can take the same number at the same moment, so a server that
  # does not come up (or dies at once) makes us try the next one.
  local n i pid=
  for n in $(seq 91 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${ZV_XVFB_SCREEN:-1600x1200x24}" -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1 100); do
      { [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$pid" 2>/dev/null; } && break
      sleep 0.05
    done
    sleep 0.1
    if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      break
    fi
    # Its exit status is not ours: under set -e a lost race for the display would end the caller.
    wait "$pid" 2>/dev/null || true
    pid=
  done
  if [ -z "$pid" ]; then
    echo "wine-env: no X display could be started" >&2
    return 2
  fi
  _zv_pids+=("$pid")
  export DISPLAY=:$n
}

# The prefix, the wineserver and Wine's services, on DISPLAY.
zv_session_start() {
  ZV_WINE_TMP=$(mktemp -d /tmp/zvwine.XXXXXX)
  export ZV_WINE_TMP
  # Not exported: a script started inside this session (run.sh from a test) inherits ZV_WINE_TMP
  # and WINEPREFIX, and its own stop must not end or delete the session it runs in.
  _zv_session_tmp=$ZV_WINE_TMP
  export WINEPREFIX=$ZV_WINE_TMP/prefix
  # winedbg off: a crashing test ends at once instead of waiting in the debugger until its timeout.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEDEBUG=-all LC_ALL=C.UTF-8
  # Seen once in many runs: wineboot failing on a fresh prefix. A second prefix is tried before
  # giving up, and the failure is named instead of ending a set -e caller without a word.
  local attempt
  for attempt in 1 2; do
    "$WINE" wineboot -i >"$ZV_WINE_TMP/wineboot.log" 2>&1 && "$WINESERVER" -w && break
    "$WINESERVER" -k >/dev/null 2>&1 || true
    if [ "$attempt" = 2 ]; then
      echo "wine-env: the Wine prefix could not be made in $WINEPREFIX:" >&2
      tail -n 5 "$ZV_WINE_TMP/wineboot.log" >&2
      wine_env_stop
      return 2
    fi
    rm -rf "$WINEPREFIX"
  done
  # Map the skin's font names to the CJK font so Chinese text renders.
  local face
  for face in "微软雅黑" "Microsoft YaHei" "Microsoft YaHei UI" "宋体" "SimSun" "新宋体" "NSimSun"; do
    wine_reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Micro Hei' /f ||
      { wine_env_stop; return 2; }
  done
  # A CD-ROM drive (Q:) over an empty folder, for the tests of the install folder's drive. Wine's
  # mount manager reads drive types when its services start, which they do anew below.
  mkdir -p "$ZV_WINE_TMP/cdrom/disc"
  ln -sfn "$ZV_WINE_TMP/cdrom" "$WINEPREFIX/dosdevices/q:"
  wine_reg add 'HKLM\Software\Wine\Drives' /v q: /d cdrom /f || { wine_env_stop; return 2; }
  # No window manager runs on Xvfb: unmanaged windows spare Wine its 2 s wait for one whenever
  # a captioned window is hidden.
  wine_reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || { wine_env_stop; return 2; }
  "$WINESERVER" -w || true
  "$WINESERVER" -f -p >/dev/null 2>&1 &
  _zv_pids+=($!)
  sleep 0.2
  # The first program of a session starts Wine's services; start them here, away from ctest's
  # output pipe, which they would otherwise hold open until the test times out.
  wine_try "starting Wine's services" "$WINE" cmd /c exit || { wine_env_stop; return 2; }
}

# Before each test program (scripts/wine-exec.sh): under load Wine's desktop process was seen to
# hang, and a test's programs to outlive it; every window test after that failed. A session the
# probe program (ZV_SESSION_PROBE, unset: nothing checked) finds so is replaced, prefix kept.
zv_session_check() {
  [ -n "${ZV_SESSION_PROBE:-}" ] && [ -f "$ZV_SESSION_PROBE" ] || return 0
  local log rc=0
  log=$(mktemp /tmp/zvprobe.XXXXXX)
  # Into a file: a desktop process the probe starts keeps its output open for good.
  timeout 30 "$WINE" "$ZV_SESSION_PROBE" </dev/null >"$log" 2>&1 || rc=$?
  if [ "$rc" != 0 ]; then
    echo "wine-env: replacing the Wine session (probe exit $rc): $(tr '\n' ' ' <"$log")" >&2
    zv_session_restart
    rc=$?
  fi
  rm -f "$log"
  return "$rc"
}

# Ends every program of the prefix and starts its wineserver and services again, away from the
# caller's output.
zv_session_restart() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  wine_try "starting Wine's services again" "$WINE" cmd /c exit
}

wine_env_stop() {
  if [ -n "${_zv_session_tmp:-}" ]; then
    [ -n "${WINESERVER:-}" ] && WINEPREFIX=$_zv_session_tmp/prefix "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$_zv_session_tmp"
    _zv_session_tmp=
  fi
  local p
  for p in "${_zv_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${_zv_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  _zv_pids=()
  return 0
}
