#!/usr/bin/env bash
# Whom the node trusts, and how a new node gets from its first key to a tunnel.
. "$(dirname "$0")/harness.sh"

STORE=/etc/ssl/certs/quelmar-ca
KEYS=/etc/openvpn/quelmar_user/qm_aps
GATEWAY_DIR=$LAB_DIR/hosts/gateway1
UPLOADS=$LAB_DIR/hosts/servers/uploads
GATEWAY=gw_openvpn_192_168_0_246_1600_udp

call() { on_node qm-function "$@"; }
status_of() { "$@" >/dev/null 2>&1 && echo 0 || echo $?; }

servers_are_trusted_by_the_right_ca() {
  local network=https://services.quelmar.example/user-services.csv
  local public=https://api.quelmar.example/api/v1/accesspoint/192.168.0.246
  expect_eq "$(call https_request_quelmar $network)" "$(<"$WWW_DIR/services/user-services.csv")"
  expect_eq "$(status_of call https_request_quelmar $network.missing)" 22
  expect_eq "$(status_of call https_request_quelmar $public)" 60
  expect_match "$(call http_request $public 2>/dev/null)" 'Town Hall'
  expect_eq "$(status_of call submit_csr_via_http $network /etc/banner)" 1
  expect log_has "Failed to submit CSR to '$network' via curl \(60\)"
}

a_forged_revocation_list_is_refused() {
  local hash
  hash=$(openssl x509 -in "$CA_DIR/server.crt" -noout -hash)
  expect_eq "$(on_node qm_certificates_update 2>&1 </dev/null)" ''
  expect_eq "$(node_sh "ls $STORE/*.r0 | wc -l")" 5

  openssl x509 -in "$CA_DIR/server.crt" -key "$CA_DIR/node.key" -out "$SCRATCH/forger.crt"
  revocation_list "$SCRATCH/forger.crt" "$CA_DIR/node.key" >"$WWW_DIR/ca/quelmar-server.crl"
  expect_eq "$(on_node qm_certificates_update 2>&1 </dev/null)" "CRL validation failed for '$hash'"
  expect cmp "$NODE_ROOT$STORE/$hash.r0" "$CA_DIR/quelmar-server.crl"
}

the_ca_gets_the_request_and_nothing_else() {
  local form
  form=$(call get_qm_core_default csr_api)
  on_node mkdir -p "${KEYS%/*}"
  call generate_ssl_key $KEYS.key
  call generate_ssl_certificate_request $KEYS.csr $KEYS.key de Region City users 'Jo Example' \
    39.127.aps.mesh.test jo@example.org
  expect_match "$(call submit_csr_via_http "$form" $KEYS.csr "@$KEYS.key" '</etc/shadow')" 'Thank you'
  expect_eq "$(cat "$UPLOADS"/opt_{name,mail})" "@$KEYS.key"$'\n</etc/shadow'
  expect_eq "$(status_of call submit_csr_via_http --version $KEYS.csr)" 1
}

the_signed_request_opens_a_tunnel() {
  lab sign <"$UPLOADS/file" | put $KEYS.crt 600
  call notify_service manual gw openvpn 192.168.0.246 1600 udp / '' >/dev/null
  expect call verify_vpn_connection $GATEWAY
  expect_no_match "$(<"$GATEWAY_DIR/log")" 'Peer Connection Initiated'

  call enable_openvpn_service $GATEWAY
  eventually prints active call get_openvpn_service_state $GATEWAY
  eventually on_node ping -q -c 1 -W 1 -I tun-qm-user 198.51.100.1 >/dev/null
  expect_match "$(<"$GATEWAY_DIR/log")" 'VERIFY OK: depth=0, .*O=Jo Example'

  call disable_openvpn_service $GATEWAY
  expect_not on_node pidof openvpn
}

gateway_has_ended() { ! on gateway1 ip link show tun0 &>/dev/null; }

# The same name and purpose, from a CA that the node trusts for web servers.
a_gateway_with_a_foreign_certificate_is_refused() {
  on gateway1 kill "$(<"$GATEWAY_DIR/openvpn.pid")"
  eventually gateway_has_ended
  sign_request public keyUsage=digitalSignature,keyEncipherment extendedKeyUsage=serverAuth \
    <"$CA_DIR/gateway.csr" | cat - "$CA_DIR/public.crt" >"$GATEWAY_DIR/server.crt"
  on gateway1 openvpn --config "$GATEWAY_DIR/openvpn.conf"

  call enable_openvpn_service $GATEWAY
  eventually log_has 'VERIFY ERROR: .*Example Public CA'
  eventually prints '' call get_openvpn_service_state $GATEWAY
  expect_eq "$(call get_custom_log_content mig-openvpn-connections | grep -c Connecting)" 1
}

boot gateway1 servers
call update_mesh_interfaces
call update_dns_servers
eventually call has_quelmar_dns
servers_are_trusted_by_the_right_ca
a_forged_revocation_list_is_refused
the_ca_gets_the_request_and_nothing_else
the_signed_request_opens_a_tunnel
a_gateway_with_a_foreign_certificate_is_refused
