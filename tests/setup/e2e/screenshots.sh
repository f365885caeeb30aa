#!/usr/bin/env bash
# Screenshots of the installer's four pages (the start page also with the focus on each of its
# buttons, and on the minimise button after a hover that left) and its three message boxes at 100 %, 200 % and 250 %,
# written as PNG files to OUT_DIR. Brings up its own Xvfb, Wine prefix and loopback server.
# Usage: tests/setup/e2e/screenshots.sh OUT_DIR [BUILD_DIR]   (BUILD_DIR defaults to ./build)
# ZV_SHOT_DPIS="115 216 288" takes other scales (LogPixels values) instead.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:?usage: screenshots.sh OUT_DIR [BUILD_DIR]}
build=${2:-$root/build}
config=$build/win/tests/setup/e2e/e2e-config.sh
if [ ! -f "$config" ]; then
  echo "no $config: build the installer's e2e variants first" >&2
  exit 2
fi
# shellcheck source=/dev/null
. "$config"
mkdir -p "$out"
out=$(cd "$out" && pwd)

. "$root/scripts/wine-env.sh"
# The main window at 300 % is 2100 x 1260: a screen that holds it whole, unclamped.
export ZV_XVFB_SCREEN=${ZV_XVFB_SCREEN:-2560x1600x24}
work=$(mktemp -d /tmp/zvshots.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  wine_env_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

winpath() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }

# The idle stand-in never reports itself active, so the progress page stays up for its shot. It
# is signed with the key the e2e installers name, or they would refuse it.
if ! bash "$here/../test_signing.sh" sign "$E2E_SIGNING" signer "$E2E_IDLE_SETUP" "$work/idle.exe"; then
  echo "cannot sign the idle stand-in with the key in $E2E_SIGNING" >&2
  exit 1
fi
python3 "$here/e2e_server.py" --ok-port "$E2E_OK_PORT" --fail-port "$E2E_FAIL_PORT" \
  --full-setup "$work/idle.exe" --log "$work/requests.log" --ready-file "$work/ready" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
[ -s "$work/ready" ] || { echo "server did not start" >&2; exit 1; }

ZV_WIN_ARCH=$(zv_build_arch "$build")
export ZV_WIN_ARCH
wine_env_start || exit 2
status=0
for dpi in ${ZV_SHOT_DPIS:-96 192 240}; do
  # Shots at a scale that was not set would be taken as that scale's.
  wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f || { status=1; continue; }
  # Rounded as Windows and the framework round it: 115 is 120 %.
  percent=$(((dpi * 100 + 48) / 96))
  mkdir -p "$work/bmp"
  timeout 180 "$WINE" "$E2E_SHOT_TOOL" "$(winpath "$E2E_INSTALLER_OK")" "$(winpath "$E2E_INSTALLER_FAIL")" \
    "$(winpath "$work/bmp")" "$percent" </dev/null >"$work/shots-$percent.log" 2>&1 || status=1
  cat "$work/shots-$percent.log"
  for bmp in "$work"/bmp/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "$out/$(basename "${bmp%.bmp}").png" && rm -f "$bmp"
  done
done
ls -1 "$out"
exit $status
