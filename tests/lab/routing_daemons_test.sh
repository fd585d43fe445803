#!/usr/bin/env bash
# The node learns its mesh from the routing daemons, outlasts their hanging and repairs their faults.
# shellcheck disable=SC2016
. "$(dirname "$0")/harness.sh"

# Far above the clients' own limits, so that only a client that waits for ever meets it.
CLIENT_LIMIT_SECONDS=30

call() { on_node timeout "$CLIENT_LIMIT_SECONDS" qm-function "$@"; }
restarts() { on_node cat /etc/banner | sed -nE 's/.* - (olsrd2? restart( \(.*\))?) -.*/\1/p'; }
has_two_olsrds() { [ "$(on_node pidof olsrd | wc -w)" = 2 ]; }
neighbour_answers_over_ipv6() { [[ $(call debug_ping_all_olsr2_hosts) == OK*"$neighbour_ipv6"* ]]; }
# olsrd puts its routes back whenever a device changes, and the last repair's reloads may still be
# under way: only a flush that holds for a second leaves the table empty for the watchdog.
mesh_routes_stay_flushed() {
  on_node ip route flush table olsrd
  sleep 1
  [ -z "$(on_node ip route show table olsrd)" ]
}

expect_healthy() {
  expect_eq "$(on_node pidof olsrd)" "$(on_node cat /var/run/olsrd.pid)"
  expect_match "$(on_node ip route get 192.168.1.7)" 'via 192.168.1.5 dev wlan0 table olsrd'
  expect_eq "$(call get_olsr_neighbours)" "192.168.1.5 wlan0 0.800 0.700 1.786 3"
  expect_eq "$(call get_hop_count_and_etx "$neighbour_ipv6")" "1 1"
}

# expect_repair WATCHDOG EVENT
expect_repair() {
  on_node qm-function clean_restart_log
  on_node "/etc/cron.5mins/$1"
  expect_eq "$(restarts)" "$2"
  expect_healthy
}

boot neighbour
neighbour_ipv6=$(on_node qm-function get_variable IP6_PREFIX_PERM)::5
lab tick
call update_olsr_route_cache
expect_eq "$(call get_hop_count_and_etx 192.168.1.7)" "3 4.600"
expect_eq "$(call get_hop_count_and_etx "$(call get_main_ip)")" "0 0"
expect on_node ping -c 1 -W 10 192.168.1.7 >/dev/null
expect_eq "$(call get_olsr2_neighbours)" "192.168.1.5 $neighbour_ipv6 wlan0 36Mbit/s 24Mbit/s 1"
eventually neighbour_answers_over_ipv6
expect_repair olsrd_check ""
expect_repair olsrd2_check ""

put /etc/topology/uplink <<<"route 0.0.0.0/0 192.168.1.5 2 2.5"
eventually prints "default via 192.168.1.5 dev wlan0 onlink " on_node ip route show table olsrd-default
on_node rm /etc/topology/uplink
eventually prints "" on_node ip route show table olsrd-default

# A PID file that names another process.
node_sh 'echo 1 >/var/run/olsrd.pid'
expect_repair olsrd_check "olsrd restart (missing process)"

eventually mesh_routes_stay_flushed
expect_repair olsrd_check "olsrd restart (routes out of sync)"

node_sh '/usr/sbin/olsrd /dev/null </dev/null >/dev/null 2>&1 &'
eventually has_two_olsrds
expect_repair olsrd_check "olsrd restart (stale processes)"

# More clients than a daemon's queue holds, so that the last ones cannot even connect.
lab advance 180
node_sh 'kill -STOP $(pidof olsrd olsrd2)'
answers=$(on_node timeout "$CLIENT_LIMIT_SECONDS" sh -c 'for client in $(seq 12); do
  qm-function request_olsrd_txtinfo lin 2>&1 &
  qm-function get_olsr2_neighbours 2>&1 &
done; wait')
expect_eq "$(grep -c 'olsrd is not responding$' <<<"$answers")" 12

node_sh 'kill -CONT $(pidof olsrd2)'
expect_repair olsrd_check "olsrd restart (empty txtinfo)"

node_sh 'kill -KILL $(pidof olsrd2)'
eventually prints "" on_node pidof olsrd2
expect_repair olsrd2_check "olsrd2 restart"
