#!/usr/bin/env bash
# Code-signing keys and signatures for the download tests, made with openssl and osslsigncode.
#   test_signing.sh make DIR NAME       DIR/NAME.key and DIR/NAME.pem: a code-signing certificate
#   test_signing.sh pin CERT            the SHA-256 of its DER SubjectPublicKeyInfo, as a build pins it
#   test_signing.sh sign DIR NAME IN OUT [DIGEST]
#                                       IN signed with DIR/NAME's key over DIGEST (sha256 by default;
#                                       md5, sha1, sha384, sha512 as osslsigncode's -h names them)
#   test_signing.sh sign-mixed DIR NAME IN OUT FILE_DIGEST SIGNER_DIGEST
#                                       IN signed with its own digest over FILE_DIGEST and the signer's
#                                       over SIGNER_DIGEST; fails unless the signature holds both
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
sign-mixed)
  dir=$2 name=$3 in=$4 out=$5
  rm -f "$out" "$out.data" "$out.sig" "$out.asn1"
  # The file's digest goes into the content extracted here; the signer signs that content over its own.
  osslsigncode extract-data -h "$6" -in "$in" -out "$out.data" >/dev/null
  osslsigncode sign -h "$7" -certs "$dir/$name.pem" -key "$dir/$name.key" -in "$out.data" -out "$out.sig" >/dev/null
  osslsigncode attach-signature -sigin "$out.sig" -CAfile "$dir/$name.pem" -in "$in" -out "$out" >/dev/null
  # The algorithm names in order: the signed data's digests, the file's, ..., the signer's.
  rm -f "$out.sig"
  osslsigncode extract-signature -in "$out" -out "$out.sig" >/dev/null
  openssl asn1parse -inform DER -in "$out.sig" | sed -n 's/.*OBJECT *:\(md5\|sha[0-9]*\)$/\1/p' > "$out.asn1"
  [ "$(sed -n 2p "$out.asn1")" = "$6" ] && [ "$(tail -n 1 "$out.asn1")" = "$7" ] || { rm -f "$out"; exit 1; }
  rm -f "$out.data" "$out.sig" "$out.asn1"
  ;;
*)
  echo "usage: $0 make DIR NAME | pin CERT | sign DIR NAME IN OUT [DIGEST] | sign-mixed DIR NAME IN OUT FILE_DIGEST SIGNER_DIGEST" >&2
  exit 2
  ;;
esac
