#!/usr/bin/env bash
# Runs the installer's end-to-end test against a loopback server started here and stopped on
# every way out. The installers under test have their download ports built in.
# Usage: run_e2e.sh <wine-exec.sh> <test.exe> <trust-ca.exe> <full-setup.exe> <ok-port> <fail-port> <tls-port>
#                   <installer-ok.exe> <installer-fail.exe> <installer-tls.exe> <installer-chunked.exe>
#                   <installer-cut.exe> <installer-paced.exe>
#                   <installer-appended-cut.exe> [gtest arguments...]
set -u
runner=$1 test_exe=$2 trust_exe=$3 full_setup=$4 ok_port=$5 fail_port=$6 tls_port=$7
ok_exe=$8 fail_exe=$9 tls_exe=${10} chunked_exe=${11} cut_exe=${12} paced_exe=${13} appended_cut_exe=${14}
shift 14
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/zve2e.XXXXXX)
server_pid= linker_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$linker_pid" ] && kill "$linker_pid" 2>/dev/null && wait "$linker_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy=localhost,127.0.0.1

winpath() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }

# One self-signed certificate for DNS:localhost serves as its own CA; it is trusted only in
# this Wine prefix.
tls_args=()
if openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
     -addext subjectAltName=DNS:localhost -addext basicConstraints=critical,CA:TRUE \
     -keyout "$work/tls.key" -out "$work/tls.pem" >/dev/null 2>&1 &&
   openssl x509 -in "$work/tls.pem" -outform DER -out "$work/tls.der" 2>/dev/null; then
  tls_args=(--tls-port "$tls_port" --cert "$work/tls.pem" --key "$work/tls.key")
fi

# The installers start only a setup signed with the build's test key (ZV_E2E_SIGNING, set by
# CTest): the stand-in is served signed, the chunked downloads with data after its sections.
signing=$here/../test_signing.sh
if ! { [ -s "${ZV_E2E_SIGNING:-}/signer.key" ] &&
       bash "$signing" sign "$ZV_E2E_SIGNING" signer "$full_setup" "$work/full.exe" &&
       python3 "$here/../download/download_bodies.py" appended "$full_setup" "$work/appended.exe" &&
       bash "$signing" sign "$ZV_E2E_SIGNING" signer "$work/appended.exe" "$work/signed.exe"; }; then
  echo "cannot sign the stand-in setups with the key in '${ZV_E2E_SIGNING:-}'" >&2
  exit 1
fi
unsigned_setup=$full_setup
full_setup=$work/full.exe

# Another run of this build may still hold the ports: try again for a while.
start_server() {
  rm -f "$work/ready"
  python3 "$here/e2e_server.py" --ok-port "$ok_port" --fail-port "$fail_port" --full-setup "$full_setup" \
    --signed-setup "$work/signed.exe" --unsigned-setup "$unsigned_setup" --log "$work/requests.log" --ready-file "$work/ready" "${tls_args[@]}" >"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/ready" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null
  server_pid=
  return 1
}
for attempt in $(seq 1 40); do
  start_server && break
  sleep 3
done
if [ ! -s "$work/ready" ]; then
  echo "e2e server did not start (ports $ok_port $fail_port $tls_port busy?)" >&2
  cat "$work/server.out" >&2
  exit 1
fi

export ZV_E2E_SERVER_LOG=$(winpath "$work/requests.log")
export ZV_E2E_OK_PORT=$ok_port ZV_E2E_FAIL_PORT=$fail_port ZV_E2E_TLS_PORT=$tls_port
export ZV_E2E_FULL_SETUP=$(winpath "$full_setup") ZV_E2E_SIGNED_SETUP=$(winpath "$work/signed.exe")
export ZV_E2E_INSTALLER_OK=$(winpath "$ok_exe") ZV_E2E_INSTALLER_FAIL=$(winpath "$fail_exe")
export ZV_E2E_INSTALLER_CHUNKED=$(winpath "$chunked_exe") ZV_E2E_INSTALLER_CUT=$(winpath "$cut_exe")
export ZV_E2E_INSTALLER_PACED=$(winpath "$paced_exe") ZV_E2E_INSTALLER_APPENDED_CUT=$(winpath "$appended_cut_exe")
export ZV_E2E_INSTALLER_UNSIGNED=$(winpath "$ZV_E2E_UNSIGNED_EXE") ZV_E2E_INSTALLER_STALL=$(winpath "$ZV_E2E_STALL_EXE")
export ZV_E2E_INSTALLER_FAULTS=$(winpath "$ZV_E2E_FAULTS_EXE")
export ZV_E2E_IDLE_SETUP=$(winpath "$ZV_E2E_IDLE_EXE")
export ZV_E2E_VERSION_MARKER=$(winpath "$ZV_E2E_VERSION_MARKER_DLL")
# Windows' search order for version.dll, not one of its KnownDLLs: the program's folder first.
# Wine reads this from the Unix environment a process starts with, not from its Windows one.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}version=n,b"

# Links on request of the test: a Windows program under Wine cannot make one, a Unix symbolic
# link stands in for a junction. The test writes "link <target> <name>" (the folder at name is
# moved aside and name made a link to target) or "unlink <name>" (the link removed, the folder
# moved back), or "symlink <target> <name>" and "rmlink <name>" where nothing was at name,
# Unix paths, into link-request, and waits for link-done.
link_worker() {
  local op a b rc
  while sleep 0.05; do
    [ -s "$work/link-request" ] || continue
    read -r op a b < "$work/link-request"
    rc=1
    case "$op" in
      link) mv "$b" "$b.moved" && ln -s "$a" "$b" && rc=0 ;;
      unlink) [ -L "$a" ] && rm -f "$a" && mv "$a.moved" "$a" && rc=0 ;;
      symlink) ln -s "$a" "$b" && rc=0 ;;
      rmlink) [ -L "$a" ] && rm -f "$a" && rc=0 ;;
    esac
    rm -f "$work/link-request"
    echo "$rc" > "$work/link-done"
  done
}
link_worker &
linker_pid=$!
export ZV_E2E_LINK_REQUEST=$(winpath "$work")\\link-request ZV_E2E_LINK_DONE=$(winpath "$work")\\link-done
export ZV_E2E_MARKER_DLL=$(winpath "$ZV_E2E_MARKER_LIB")
trusted=
if [ ${#tls_args[@]} -gt 0 ] &&
   timeout 60 "$runner" "$trust_exe" "$(winpath "$work/tls.der")" </dev/null >/dev/null 2>&1; then
  export ZV_E2E_INSTALLER_TLS=$(winpath "$tls_exe")
  trusted=$(openssl x509 -in "$work/tls.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
fi

# Every DLL the installer loads by name that is not one of Windows' KnownDLLs: what it links
# (delay-loaded), what the framework loads on its own, and what the system DLLs it uses load on
# the way to the hand-off. Windows looks for these in the program's folder first unless the
# program says otherwise; Wine does so only for names overridden "n,b", read from the environment
# its loader starts with (a Windows parent's environment does not reach it), so here for the
# whole run: no other program of the run has a DLL of these names beside it. version is left out:
# Wine's user32 imports it before any code of the program runs (Windows' does not).
plantable_dlls=(
  crypt32 gdiplus iphlpapi msimg32 urlmon wininet wintrust winmm  # linked
  msftedit riched20 shcore                                         # loaded by the framework
  bcrypt cryptnet dnsapi dwmapi mswsock netapi32 propsys secur32 userenv uxtheme winhttp
)
planted=$(IFS=,; echo "${plantable_dlls[*]}")
export ZV_E2E_PLANTABLE_DLLS=$planted
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}$planted=n,b"
# Wine writes the debug output of every process the test starts (WINEDEBUG in the environment the
# test gives it; every ShellExecute, with its file, by default) on the test's standard error: kept
# for the test to read as well.
export ZV_E2E_STDERR=$(winpath "$work")\\stderr.log
export WINEDEBUG="${WINEDEBUG:+$WINEDEBUG,}trace+exec"
timeout 380 "$runner" "$test_exe" "$@" </dev/null 2> >(tee "$work/stderr.log" >&2)
rc=$?
# The prefix trusts the run's certificate no longer: Wine keeps it as a key named after its SHA-1
# hash (deleted through the system store, it answered success and stayed).
[ -n "$trusted" ] && timeout 60 "$runner" reg delete \
  "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$trusted" /f </dev/null >/dev/null 2>&1
exit $rc
