#!/usr/bin/env bash
# The tunnel moves to a better gateway in time, and away from a dead one at once.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/tunnel.sh"

attribute() { on_node qm-function get_service_value "$@"; }

# The intake would otherwise wait for the wall clock's next quarter of an hour.
countdown_runs() {
  on_node qm-function schedule_task <<<'qm-function update_olsr_services'
  run_gateway_check
  [ -n "$(attribute "$GATEWAY1" switch_candidate_timestamp)" ]
}

advance_to_minute() { lab advance $(($1 * 60 - $(on_node qm-function get_uptime_seconds))); }

boot gateway1 gateway2
eventually connects_to "$GATEWAY1"

step "A better gateway takes over after 15 minutes and not before"
put /etc/topology/weather <<<'link wlan0 192.168.0.246 0.3 0.3'
eventually countdown_runs
since=$(attribute "$GATEWAY1" switch_candidate_timestamp)
advance_to_minute $((since + 13))
run_gateway_check
expect tunnel_leads_to "$GATEWAY1"
advance_to_minute $((since + 15))
run_gateway_check
eventually tunnel_leads_to "$GATEWAY2"
eventually reaches_internet node

step "When the current gateway dies, the node moves to the other one"
on gateway2 sh -c "kill -KILL $(<"$LAB_DIR/hosts/gateway2/openvpn.pid")"
PATIENCE_SECONDS=180
eventually prints 1 on_node grep -c 'Lost connection with 192.168.0.247:1600' \
  /var/log/mig-openvpn-connections.log
eventually connects_to "$GATEWAY1"
eventually reaches_internet node
