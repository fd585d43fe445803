# shellcheck shell=bash
# The lab's certificate authorities: the network's five, and one named "public" that stands for
# those which everybody trusts. $CA_DIR holds NAME.key and NAME.crt of all that they have issued.

CA_DIR=$BUILD_DIR/ca
# shellcheck disable=SC2034
NETWORK_CAS=(root server client vpn-user vpn-ugw)
CERTIFICATE_DAYS=7300

# site_value NAME: a setting of the site that the lab is built from.
site_value() { sed -nE "s/^$1[ \t]*=[ \t]*//p" "$PROJECT_DIR/site/site.conf"; }

# site_host NAME: the host of a setting that is a URL.
site_host() { site_value "$1" | cut -d / -f 3; }

# The names of the servers whose certificate is the network's own, and of those with a public one.
network_server_names() { site_host SERVICE_LIST_SERVER_URL && site_host SOURCE_SERVER_URL; }
public_server_names() {
  local name
  for name in {CA,DOWNLOAD,API,MAP}_SERVER_URL WIKI_URL WEB_HOST; do site_host "$name"; done
}

# OpenSSL reports its progress where it reports its errors.
quietly() {
  local messages
  { messages=$("$@" 2>&1 >&3); } 3>&1 || die "$messages"
}

# sign_request CA [EXTENSION...]: turns the request on standard input into a certificate, which is
# a client's unless the extensions say otherwise.
sign_request() {
  local ca=$CA_DIR/$1 issuer
  shift
  (($#)) || set -- keyUsage=digitalSignature extendedKeyUsage=clientAuth
  issuer=(-CA "$ca.crt" -CAkey "$ca.key")
  [ -e "$ca.crt" ] || issuer=(-key "$ca.key" -sha512)
  quietly openssl x509 -req "${issuer[@]}" -days "$CERTIFICATE_DAYS" -extfile <(printf '%s\n' "$@")
}

# issue NAME CA SUBJECT [EXTENSION...]: makes a key and its certificate.
issue() {
  local files=$CA_DIR/$1 bits=2048
  [ "$1" != root ] || bits=4096
  quietly openssl req -new -newkey "rsa:$bits" -noenc -keyout "$files.key" -subj "$3" >"$files.csr"
  sign_request "$2" "${@:4}" <"$files.csr" >"$files.new"
  mv "$files.new" "$files.crt"
}

# issue_server NAME CA HOST...
issue_server() {
  local names
  names=$(printf 'DNS:%s,' "${@:3}")
  issue "$1" "$2" "/CN=$3" keyUsage=digitalSignature,keyEncipherment extendedKeyUsage=serverAuth \
    "subjectAltName=${names%,}"
}

# revocation_list CERTIFICATE KEY: prints an empty list in the name of that certificate.
revocation_list() {
  quietly openssl ca -gencrl -cert "$1" -keyfile "$2" -md sha256 -crldays "$CERTIFICATE_DAYS" \
    -config <(printf '%s\n' '[ca]' default_ca=lab '[lab]' database=/dev/null)
}

# make_network_ca ROLE: the root comes first.
make_network_ca() {
  local role=$1 subject extensions
  subject="/C=DE/ST=$(site_value CERTIFICATE_PROVINCE)/O=Quelmar/OU=Quelmar CA"
  subject+="/CN=quelmar-$role.ca.$(site_value INTERN_DNS_DOMAIN)"
  subject+="/emailAddress=$(site_value CSR_CONTACT)"
  extensions=("basicConstraints=critical,CA:TRUE"
    "crlDistributionPoints=URI:$(site_value CA_SERVER_URL)/quelmar-root.crl")
  [ "$role" = server ] || extensions+=("keyUsage=keyCertSign,cRLSign")
  issue "$role" root "$subject" "${extensions[@]}"
  revocation_list "$CA_DIR/$role".{crt,key} >"$CA_DIR/quelmar-$role.crl"
}
