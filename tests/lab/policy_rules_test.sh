#!/usr/bin/env bash
# The policy rules follow the zones and the module qm-olsr2, and the loop of sync and hook ends.
. "$(dirname "$0")/harness.sh"

# rules FAMILY: without the kernel's rule for "local", and without the words that all have.
rules() { on_node ip "$1" rule | sed -E '1d; s/:\sfrom all//; s/ lookup//'; }

expect_no_lock() { expect_no_match "$(on_node ls /var/run)" '^qm-update-.*\.lock$'; }

boot
LAN6=$(lan6)
lab tick
expect_eq "$(rules -4)" "20000 iif wlan0 olsrd
20001 iif wlan0 olsrd-default
20002 to 172.16.0.1/24 main
20003 olsrd
20004 olsrd-default
20005 main
20006 default
20007 qm-tunnel"
expect_eq "$(rules -6)" "20000 iif wlan0 olsrd2
20001 to $LAN6 main
20002 olsrd2
20003 main
20004 qm-tunnel"
expect_no_lock

# A bridge joins the mesh, and a module brings a free zone with addresses of both families, which
# the node learns in their shortest spelling, whatever the configuration's.
put /usr/lib/quelmar/free-zone.so <"$BUILD_DIR/tests/routing/free_zone_module.so"
on_node uci batch <<'END'
set network.qm_eth_0.type=bridge
set network.qm_eth_0.ifname=eth2
delete network.wan
set network.free=interface
set network.free.ifname=eth1
set network.free.proto=static
set network.free.ipaddr=10.9.0.1
set network.free.netmask=255.255.255.0
add_list network.free.ip6addr=2001:0DB8:9:0:0:0:0:1/64
set firewall.free=zone
set firewall.free.name=qm_free
add_list firewall.free.network=free
END
on_node logger changing the zones
on_node qm-function apply_changes network firewall
expect_match "$(on_node logread | sed -n '/changing the zones/,$p')" \
  '500-qm-olsr.*Failed to acquire lock file: /var/run/qm-update-olsr-interfaces.lock'
ipv4_rules="20000 iif eth1 qm-tunnel
20001 iif br-qm_eth_0 olsrd
20001 iif eth2 olsrd
20001 iif wlan0 olsrd
20002 iif br-qm_eth_0 olsrd-default
20002 iif eth2 olsrd-default
20002 iif wlan0 olsrd-default
20003 to 10.9.0.1/24 main
20003 to 172.16.0.1/24 main
20004 olsrd
20005 olsrd-default
20006 main
20007 default
20008 qm-tunnel"
ipv6_rules="20000 iif eth1 qm-tunnel
20001 iif br-qm_eth_0 olsrd2
20001 iif eth2 olsrd2
20001 iif wlan0 olsrd2
20002 to 2001:db8:9::1/64 main
20002 to $LAN6 main
20003 olsrd2
20004 main
20005 qm-tunnel"
# The platform brings the bridge and the free network up after the hooks have run, and the sync that
# their events queue follows them.
eventually on_node qm-function is_interface_up free
eventually on_node qm-function is_interface_up qm_eth_0
lab tick
expect_eq "$(rules -4)" "$ipv4_rules"
expect_eq "$(rules -6)" "$ipv6_rules"
expect_no_lock
expect_eq "$(on_node uci changes)" ""
expect_eq "$(on_node qm-function get_current_addresses_of_network free)" \
  $'10.9.0.1/24\n2001:db8:9::1/64'

on_node qm-function disable_qm_module qm-olsr2
expect_eq "$(rules -4)" "$ipv4_rules"
expect_eq "$(rules -6)" "20000 main"
expect_not on_node pidof olsrd2
expect_not on_node /etc/init.d/olsrd2 enabled

on_node qm-function enable_qm_module qm-olsr2
expect_eq "$(rules -6)" "$ipv6_rules"
expect on_node pidof olsrd2 >/dev/null
expect_no_lock
