#!/usr/bin/env bash
# Code-signing keys and signatures for the download tests, made with openssl and osslsigncode.
#   test_signing.sh make DIR NAME       DIR/NAME.key and DIR/NAME.pem: a code-signing certificate
#   test_signing.sh pin CERT            the SHA-256 of its DER SubjectPublicKeyInfo, as a build pins it
#   test_signing.sh sign DIR NAME IN OUT [DIGEST]
#                                       IN signed with DIR/NAME's key over DIGEST (sha256 by default;
#                                       md5, sha1, sha384, sha512 as osslsigncode's -h names them)
set -euo pipefail
case "${1:-}" in
make)
  dir=$2 name=$3
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Velmora Test $name" \
    -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
    -keyout "$dir/$name.key" -out "$dir/$name.pem" >/dev/null 2>&1
  ;;
pin)
  openssl x509 -in "$2" -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum | cut -d' ' -f1
  ;;
sign)
  dir=$2 name=$3
  rm -f "$5"
  osslsigncode sign -h "${6:-sha256}" -certs "$dir/$name.pem" -key "$dir/$name.key" -in "$4" -out "$5" >/dev/null
  ;;
*)
  echo "usage: $0 make DIR NAME | pin CERT | sign DIR NAME IN OUT [DIGEST]" >&2
  exit 2
  ;;
esac
