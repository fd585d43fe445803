#!/usr/bin/env bash
# From an announcement to a working tunnel, and what takes it away again.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/tunnel.sh"

pushed_server_answers() { grep -q 198.51.100.246 <<<"$(on_node nslookup gateway.example.org)"; }
has_no_tunnel_device() { ! on_node ip link show tun-qm-user >/dev/null 2>&1; }

boot client gateway1 gateway2 servers
expect_not reaches_internet node

step "The announced gateway is tested and gets the tunnel"
eventually connects_to "$GATEWAY1"
expect_match "$(on_node qm-function get_service_log_content "$GATEWAY1" 0 openvpn verify)" \
  'Initial packet'
lab tick
eventually reaches_internet node
eventually reaches_internet client
expect_eq "$(on_node qm-function get_target_route_interface "$INTERNET")" tun-qm-user
expect_eq "$(on_node qm-function get_target_route_interface "$INTERNET" 8)" ""
eventually pushed_server_answers
eventually prints 10.1.0.1 on_node uci get system.ntp.server

step "A test leaves the running tunnel alone"
process=$(on_node cat "/var/run/$GATEWAY1.pid")
expect on_node qm-function verify_vpn_connection "$GATEWAY1"
expect on_node qm-function verify_vpn_connection "$GATEWAY2"
expect_eq "$(on_node cat "/var/run/$GATEWAY1.pid")" "$process"
expect reaches_internet client

step "The operator's tools"
expect_match "$(on_node vpn_status status)" '^     \* 192\.168\.0\.246 +[0-9]\.[0-9] +true +[0-9]+$'
expect_match "$(on_node traceroute-qmx 192.168.0.247)" '^  1 \| 192\.168\.0\.247   \| AP0-247 \| .+'

step "Switching the module off removes the tunnel"
on_node qm-function disable_qm_module qm-openvpn
eventually has_no_tunnel_device
expect_not reaches_internet client
on_node qm-function enable_qm_module qm-openvpn
eventually tunnel_leads_to "$GATEWAY1"

step "After a power cut the leftovers go and the tunnel comes back"
lab reboot --hard
eventually connects_to "$GATEWAY1"
expect log_has "Removing a reboot-fragment of a previously used openvpn connection: $GATEWAY1"
lab tick
eventually reaches_internet client
