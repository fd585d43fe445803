# shellcheck shell=bash disable=SC2034
# What the tests of the gateway tunnel share. Only the node's own crontab lines drive it.
export QM_LAB_VPN=on

GATEWAY1=gw_openvpn_192_168_0_246_1600_udp
GATEWAY2=gw_openvpn_192_168_0_247_1600_udp
INTERNET=198.51.100.1

tunnel_leads_to() { prints "$1" on_node qm-function get_active_mig_connections; }

# The 5-minute job only queues the check; the next minute runs it.
run_gateway_check() {
  lab tick 5mins
  lab tick
}

# connects_to GATEWAY: whether the tunnel is there after one more check.
connects_to() { tunnel_leads_to "$1" || { run_gateway_check && tunnel_leads_to "$1"; }; }

# reaches_internet HOST
reaches_internet() { on "$1" "$DEPS_DIR/host/bin/busybox" ping -c 1 -W 1 "$INTERNET" >/dev/null 2>&1; }
