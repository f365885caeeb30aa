#!/usr/bin/env bash
# Runs the downloader test against a loopback server started here and stopped afterwards.
# Usage: run_download_test.sh <wine-exec.sh> <test.exe> <trust-ca.exe> <full-setup.exe>
set -u
runner=$1 test_exe=$2 trust_exe=$3 full_setup=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/zvdl.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Loopback only: no proxy may take these requests.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy=localhost,127.0.0.1

# A test CA and a server certificate for DNS:localhost (Wine matches DNS names only).
tls_args=()
if openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmora Test CA" \
     -keyout "$work/ca.key" -out "$work/ca.pem" \
     -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign >/dev/null 2>&1 &&
   openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
     -keyout "$work/server.key" -out "$work/server.csr" >/dev/null 2>&1 &&
   printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$work/ext.cnf" &&
   openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
     -days 2 -extfile "$work/ext.cnf" -out "$work/server.pem" >/dev/null 2>&1 &&
   openssl x509 -in "$work/ca.pem" -outform DER -out "$work/ca.der" 2>/dev/null; then
  tls_args=(--cert "$work/server.pem" --key "$work/server.key")
fi

# The payload: the full setup with data after its sections, signed with the key the test pins;
# beside it the same signed with another key, the payload with a byte changed after signing, and
# the same signed with the pinned key over other digests (md5.exe, sha1.exe, sha512.exe).
signing=$here/../test_signing.sh
if ! { bash "$signing" make "$work" signer && bash "$signing" make "$work" other &&
       python3 "$here/download_bodies.py" appended "$full_setup" "$work/appended.exe" &&
       bash "$signing" sign "$work" signer "$work/appended.exe" "$work/payload.exe" &&
       bash "$signing" sign "$work" other "$work/appended.exe" "$work/other.exe" &&
       python3 "$here/download_bodies.py" changed "$work/payload.exe" "$work/changed.exe"; }; then
  echo "cannot make the signed payloads from $full_setup" >&2
  exit 1
fi
digest_args=()
for digest in md5 sha1 sha512; do
  if ! bash "$signing" sign "$work" signer "$work/appended.exe" "$work/$digest.exe" "$digest"; then
    echo "cannot sign the payload over $digest" >&2
    exit 1
  fi
  digest_args+=(--digest-signed "$work/$digest.exe")
done
# The file's digest and the signer's apart, each way, and both strong made the same way.
for pair in "sha256 sha1" "sha1 sha256" "sha256 sha256"; do
  set -- $pair
  if ! bash "$signing" sign-mixed "$work" signer "$work/appended.exe" "$work/file-$1-signer-$2.exe" "$1" "$2"; then
    echo "cannot sign the payload with the file's digest over $1 and the signer's over $2" >&2
    exit 1
  fi
  digest_args+=(--digest-signed "$work/file-$1-signer-$2.exe")
done
export ZV_TEST_SIGNER=$(bash "$signing" pin "$work/signer.pem")
python3 "$here/download_server.py" --port-file "$work/ports" --log "$work/requests.log" \
  --full-setup "$full_setup" --payload "$work/payload.exe" --other-signer "$work/other.exe" \
  --changed "$work/changed.exe" "${digest_args[@]}" --lifetime 420 "${tls_args[@]}" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
if [ ! -s "$work/ports" ]; then
  echo "download server did not start" >&2
  exit 1
fi
read -r http_port https_port closed_port silent_port < "$work/ports"

export ZV_TEST_HTTP_PORT=$http_port ZV_TEST_CLOSED_PORT=$closed_port ZV_TEST_SILENT_PORT=$silent_port
# Wine maps the Unix root to drive Z:.
export ZV_TEST_REQUEST_LOG="Z:${work//\//\\}\\requests.log"
export ZV_TEST_PAYLOAD="Z:${work//\//\\}\\payload.exe"
export ZV_TEST_SHA512_PAYLOAD="Z:${work//\//\\}\\sha512.exe"
export ZV_TEST_SHA256_REMADE_PAYLOAD="Z:${work//\//\\}\\file-sha256-signer-sha256.exe"
# A folder and a Unix link to it: the link stands in for a junction, which a Windows program
# under Wine cannot make.
mkdir -p "$work/held" && ln -s "$work/held" "$work/alias"
export ZV_TEST_HELD_DIR="Z:${work//\//\\}\\held" ZV_TEST_HELD_ALIAS="Z:${work//\//\\}\\alias"
trusted=
if [ "$https_port" != 0 ] && timeout 60 "$runner" "$trust_exe" "Z:${work//\//\\}\\ca.der" </dev/null >/dev/null 2>&1; then
  export ZV_TEST_HTTPS_PORT=$https_port
  trusted=$(openssl x509 -in "$work/ca.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
fi

timeout 430 "$runner" "$test_exe" </dev/null
rc=$?
# The prefix trusts the run's CA no longer: Wine keeps a trusted certificate as a key named after
# its SHA-1 hash (deleted through the system store, it answered success and stayed).
[ -n "$trusted" ] && timeout 60 "$runner" reg delete \
  "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$trusted" /f </dev/null >/dev/null 2>&1
exit $rc
