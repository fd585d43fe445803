# shellcheck shell=bash disable=SC2046
# The certificate authorities and all that the hosts need from them. RSA keys are slow to make, so
# they are kept until their recipe or one of their names changes.

make_certificates() {
  local role domain
  domain=$(site_value INTERN_DNS_DOMAIN)
  for role in "${NETWORK_CAS[@]}"; do make_network_ca "$role"; done
  issue public public "/O=Example Trust/CN=Example Public CA" basicConstraints=critical,CA:TRUE
  issue_server network-web server $(network_server_names)
  issue_server public-web public $(public_server_names)
  issue_server gateway server "gateway.$domain"
  issue node vpn-user "/C=de/O=Lab/OU=users/CN=39.127.aps.$domain"
}

recipe=$({
  cat "$PROJECT_DIR/lab/ca.sh" "${BASH_SOURCE[0]}"
  site_value INTERN_DNS_DOMAIN && network_server_names && public_server_names
} | md5sum)
if [ "$(cat "$CA_DIR/recipe" 2>/dev/null)" != "$recipe" ]; then
  rm -rf "$CA_DIR"
  mkdir -p "$CA_DIR"
  make_certificates
  echo "$recipe" >"$CA_DIR/recipe"
fi
for role in "${NETWORK_CAS[@]}"; do site_file "ca/$role.pem" <"$CA_DIR/$role.crt"; done
