#!/usr/bin/env bash
# The base system's stand-ins: first-boot steps, init scripts, reload_config, hotplug events, and the
# answers and events of the network daemon and the firewall.
# shellcheck disable=SC2016
. "$(dirname "$0")/harness.sh"

daemon_pid() { on_node cat "/var/run/daemons/probe/$1.pid"; }
# The service manager has no reload left to run.
reloads_done() { node_sh '[ ! -s /var/run/config-reloads ]; flock -n /var/run/config-reloads.turn true'; }
service_check() {
  on_node env SERVICE_PID_FILE=/var/run/daemons/probe/one.pid \
    sh -c '. /lib/functions/service.sh; service_check "$0"' "$1"
}

put /etc/config/probe <<<"config probe main
  list daemon one
  list daemon two"
put /etc/init.d/probe 755 <<'END'
#!/bin/sh /etc/rc.common
START=60
RELOAD_ON="absent probe"
start_service() {
  echo started >>/tmp/starts
  for name in $(uci get probe.main.daemon); do
    run_daemon -n "$name" -w "/tmp/$name.conf" /bin/sleep 600
  done
}
END
put /etc/init.d/waits 755 <<'END'
#!/bin/sh /etc/rc.common
START=50
RELOAD_ON=probe
reload_service() {
  echo "waits reloads with ${PROBE-nothing} of the caller's"
  read -r _ </tmp/go
}
END
put /etc/uci-defaults/00_b <<<'echo b >>/etc/steps; uci set probe.main.staged=yes'
put /etc/uci-defaults/00-a <<<'set -e; echo a >>/etc/steps; test -e /etc/mended; true'
boot

# First-boot steps run in ASCII order, a failed one stays for the next run, and all is committed.
expect_eq "$(node_sh 'echo $(cat /etc/steps) /etc/uci-defaults/00*')" "a b /etc/uci-defaults/00-a"
expect_match "$(on_node cat /etc/config/probe)" "option staged 'yes'"
node_sh 'touch /etc/mended; . /etc/init.d/boot; uci_apply_defaults'
expect_eq "$(node_sh 'echo $(cat /etc/steps) /etc/uci-defaults/00*')" "a b a /etc/uci-defaults/00*"

# A service starts at boot only while it is enabled, and reload_config starts none.
expect_not on_node /etc/init.d/probe enabled
node_sh 'uci set probe.main.x=1; uci commit probe; reload_config'
eventually reloads_done
expect_not on_node /etc/init.d/probe running
on_node /etc/init.d/probe enable
lab reboot
expect on_node /etc/init.d/probe running two
eventually service_check /bin/sleep
expect_not service_check /bin/cat

# Only a committed change of its own package reloads it, and only once.
node_sh 'uci set system.@system[0].hostname=roof; uci commit system; uci set probe.main.x=2
  reload_config'
eventually reloads_done
expect_eq "$(node_sh 'hostname; wc -l </tmp/starts')" $'roof\n1'
one=$(daemon_pid one) two=$(daemon_pid two)
node_sh 'uci del_list probe.main.daemon=two; uci commit probe; reload_config; reload_config'
eventually reloads_done
expect_eq "$(node_sh 'wc -l </tmp/starts')" 2

# reload_config returns before the reloads, which the service manager runs later, one at a time and
# in start order, in its own environment and with their output on its console.
node_sh 'mkfifo /tmp/go; /etc/init.d/waits start; uci set probe.main.x=3; uci commit probe'
expect_eq "$(on_node env PROBE=values timeout 10 reload_config 2>&1; echo "status $?")" "status 0"
eventually grep -q "waits reloads with nothing of the caller's" "$LAB_DIR/console.log"
expect_eq "$(node_sh 'wc -l </tmp/starts')" 2
node_sh 'echo >/tmp/go'
eventually reloads_done
expect_eq "$(node_sh 'wc -l </tmp/starts')" 3

# A reload leaves alone what did not change.
expect_eq "$(daemon_pid one)" "$one"
expect_not node_sh "kill -0 $two 2>/dev/null"
node_sh 'echo new >/tmp/one.conf; /etc/init.d/probe reload'
expect_not node_sh "kill -0 $one 2>/dev/null"
eventually service_check /bin/sleep
node_sh '/etc/init.d/probe stop; /etc/init.d/probe disable'
expect_not service_check /bin/sleep
expect_no_match "$(on_node ls /etc/rc.d)" probe

# One hotplug script cannot keep the event from the next.
put /etc/hotplug.d/probe/10-first <<<'echo "first $ACTION"; exit 1'
put /etc/hotplug.d/probe/20-second <<<'echo "second $ACTION"'
expect_eq "$(on_node env ACTION=ifup hotplug-call probe)" $'first ifup\nsecond ifup'

# The network daemon's answers on the bus. An entry of the dump is a network's status with its name.
# A network that is down has no addresses, and names the device of its configuration even where
# that does not exist. The router's helpers read the dump.
LAN6=$(lan6)
dump=$(on_node ubus call network.interface dump)
for network in $(jq -r '.interface[].interface' <<<"$dump"); do
  expect_eq "$(jq -S --arg name "$network" '.interface[] | select(.interface == $name)
    | del(.interface)' <<<"$dump")" \
    "$(on_node ubus call "network.interface.$network" status | jq -S .)"
done
expect_eq "$(jq -r '[.interface[].interface] | sort | join(" ")' <<<"$dump")" \
  "$(node_sh 'uci show network | sed -n "s/^network\.\([^.=]*\)=interface$/\1/p" |
    LC_ALL=C sort | xargs')"
expect_eq "$(jq -c '.interface[] | select(.interface | test("^qm_(eth_0|vpn)$"))
  | [.interface, .up, .device, has("ipv4-address")]' <<<"$dump")" \
  $'["qm_eth_0",false,"none",false]\n["qm_vpn",false,"tun-qm-user",false]'
expect_eq "$(on_node sh -ec '. /lib/functions/network.sh
  network_get_device device lan; network_get_physdev found qm_vpn
  network_get_subnets subnets lan; network_get_subnets6 subnets6 lan
  network_get_ipaddr address lan; network_get_ipaddr6 address6 lan
  network_is_up lan; ! network_is_up qm_eth_0 || exit 1
  ! network_get_ipaddr nothing qm_eth_0 || exit 1
  echo "$device $found $subnets $subnets6 $address $address6 ${nothing:-empty}"')" \
  "br-lan tun-qm-user 172.16.0.1/24 $LAN6 172.16.0.1 ${LAN6%/*} empty"

# However the prefix is spelled, lan's part and its own address in it come in the shortest spelling,
# and that address replaces the old one on lan's bridge.
lan_assignment() {
  on_node ubus call network.interface.lan status | jq -c '."ipv6-prefix-assignment"'
}
lan_addresses6() { on_node ip -6 -o address show dev br-lan scope global | awk '{ print $4 }'; }
prefix=$(on_node uci get network.globals.ula_prefix)
node_sh 'uci set network.globals.ula_prefix=FD12:3456:0789:0000::/48; uci commit network
  ubus call network reload'
eventually prints \
  '[{"address":"fd12:3456:789::","mask":60,"local-address":{"address":"fd12:3456:789::1","mask":60}}]' \
  lan_assignment
expect_eq "$(lan_addresses6)" fd12:3456:789::1/60
node_sh "uci set network.globals.ula_prefix=$prefix; uci commit network
  ubus call network reload"
eventually prints "$LAN6" lan_addresses6

# Only the running daemon answers.
node_sh 'kill "$(cat /var/run/daemons/network/main.pid)"'
expect_eq "$(node_sh 'ubus call network.interface.lan status 2>&1 || echo "status $?"
  ubus call network.interface dump 2>&1 || echo "status $?"')" \
  $'Command failed: Not found\nstatus 4\nCommand failed: Not found\nstatus 4'
on_node /etc/init.d/network start
expect on_node ubus call network.interface.lan status >/dev/null

# Its events come after the reload that caused them has returned. A network that changes but stays
# up raises no ifdown, and an ifdown names no device.
put /etc/hotplug.d/iface/10-probe <<<'[ "$INTERFACE" != wan ] || { read -r _ </tmp/go
  echo "$ACTION ${DEVICE-unset}" >>/tmp/wan-events; }'
# reload_wan SETTING...: the network's event then waits in the script above until release.
reload_wan() {
  on_node sh -ec 'rm -f /tmp/go; mkfifo /tmp/go
    for setting; do uci set "network.wan.$setting"; done
    uci commit network; timeout 10 ubus call network reload' reload_wan "$@"
}
release() { on_node timeout 10 sh -c 'echo >/tmp/go'; }
reload_wan proto=static ipaddr=198.51.100.9 netmask=255.255.255.0
expect_not on_node test -e /tmp/wan-events
release
eventually prints "ifup eth1" on_node cat /tmp/wan-events
reload_wan ipaddr=198.51.100.10
release
reload_wan proto=dhcp
release
eventually prints $'ifup eth1\nifup eth1\nifdown unset' on_node cat /tmp/wan-events

# The firewall warns of what it cannot resolve, and tells each zone's devices after a reload.
put /etc/hotplug.d/firewall/10-probe <<<'echo "$ACTION $ZONE $DEVICE" >>/tmp/firewall-events'
warnings=$(on_node fw3 reload 2>&1 | sed 's/^Warning: Section //')
expect_match "$warnings" "^@zone\[2\] \(qm_mesh\) cannot resolve device of network 'qm_eth_0'$"
expect_match "$warnings" '^@rule\[1\] \(qm-user-ssh\) does not specify a protocol, assuming TCP'
expect_match "$(on_node cat /tmp/firewall-events)" '^add qm_mesh wlan0$'

# An include is read by a shell at the start, and at a reload only if it asks to be, while the
# firewall holds its lock: one that reloads the firewall itself never ends.
put /tmp/include <<<'echo "$# $0" >>/tmp/included'
node_sh 'uci set firewall.probe=include; uci set firewall.probe.path=/tmp/include
  uci commit firewall; fw3 reload 2>/dev/null; fw3 start 2>/dev/null'
expect_eq "$(on_node cat /tmp/included)" "0 /tmp/include"
put /tmp/include <<<'rm /tmp/include; fw3 reload'
node_sh 'uci set firewall.probe.reload=1; uci commit firewall'
status=0
on_node timeout 5 fw3 reload 2>/dev/null || status=$?
expect_eq "$status" 124
