# shellcheck shell=bash
# The question that every status page asks of the gateway client.
. "$(dirname "$0")/../budgets.sh"

boot
seq 100 | sed 's|.*|gw openvpn 192.168.9.& 1600 udp /|' |
  on_node qm-function notify_services manual >/dev/null
on_node qm-function enable_openvpn_service gw_openvpn_192_168_9_50_1600_udp
floors "get_active_mig_connections, 100 gateways" 8 qm-function get_active_mig_connections
peak_memory 10
