#!/usr/bin/env bash
# A node's networks on the real kernel: the first boot, a new id, masquerading and port forwarding.
# shellcheck disable=SC2016
. "$(dirname "$0")/harness.sh"

CLIENT=172.16.0.2
MESH_HOST=$DNS_ADDRESS

addresses_of() { on_node ip -4 -brief address show dev "$1" | awk '{ $1 = $2 = ""; $0 = $0; $1 = $1 } 1'; }
pings() { on "$1" "$DEPS_DIR/host/bin/busybox" ping -q -c 1 -W 1 "$2" >/dev/null; }
# The ICMP messages that a host was sent because a destination could not be reached.
unreachables_at() {
  on "$1" awk '/^Icmp:/ { if (!n++) split($0, name); else for (i = 2; i <= NF; i++)
    if (name[i] == "InDestUnreachs") print $i }' /proc/net/snmp
}
mesh_addresses() { echo "$(addresses_of wlan0) $(addresses_of eth1)"; }
sync_is_queued() { node_sh 'grep -qs update_mesh_interfaces /var/run/qm-scheduling.d/*'; }

# The mesh's name server logs the sender of each query.
queries_from() { grep -q "query\[A\] $1 from $2\$" "$LAB_DIR/hosts/dns/log"; }
ask_from_client() { on client "$DEPS_DIR/host/bin/busybox" nslookup "$1" "$MESH_HOST" >/dev/null || true; }

put /etc/qm-firewall.d/probe 755 <<<$'#!/bin/sh\necho ran >>/tmp/firewall-parts'
boot client dns

# The first boot moves the local network and gives the radio the preset's main address. The local
# network also has the first /60 of the router's own IPv6 prefix.
ula_prefix=$(on_node uci get network.globals.ula_prefix)
expect_match "$ula_prefix" '^fd[0-9a-f]{2}(:[0-9a-f]{4}){2}::/48$'
LAN6=$(lan6)
expect_eq "$(addresses_of br-lan)" 172.16.0.1/24
expect_eq "$(addresses_of wlan0)" 192.168.39.127/16
expect_eq "$(node_sh 'for query in "get_device_of_interface lan" "get_subdevices_of_interface lan" \
  "get_zone_of_device wlan0" "get_target_route_interface 192.168.0.1" \
  "get_current_addresses_of_network lan" "get_traceroute 192.168.0.248"; do qm-function $query; done')" \
  $'br-lan\neth0\nqm_mesh\nwlan0\n172.16.0.1/24\n'"$LAN6"$'\n192.168.0.248'
expect on_node qm-function is_interface_up lan
expect_not on_node qm-function is_interface_up qm_eth_0
expect_match "$(on_node qm-function get_ping_time "$MESH_HOST" 1)" '^[0-9]+$'
expect on_node test -s /tmp/firewall-parts
expect sync_is_queued
# The sync masquerades both into the mesh.
lab tick
expect_eq "$(node_sh 'uci get firewall.@zone[2].name; uci get firewall.@zone[2].masq_src')" \
  $'qm_mesh\n172.16.0.1/24 '"$LAN6"

# The operator binds a cable port and sets the id. olsrd runs on the devices of the mesh networks
# that are up, and not on the unbound port's.
node_sh 'uci set network.qm_eth_1.ifname=eth1; uci delete network.wan; uci commit network
  reload_config; qm-function set_quelmar_id 7'
eventually prints "192.168.1.7/16 192.168.11.7/16" mesh_addresses
eventually prints AP-1-7 on_node hostname
eventually node_sh 'grep -qx "MainIp 192.168.1.7" /var/etc/olsrd.conf'
eventually prints $'Interface "wlan0"\nInterface "eth1"' on_node grep ^Interface /var/etc/olsrd.conf
node_sh 'uci set network.qm_eth_1.ifname=none; qm-function apply_changes network'
eventually prints "" addresses_of eth1

# The client reaches the mesh under the node's address, and the mesh does not reach the client.
eventually pings client "$MESH_HOST"
ask_from_client masqueraded.test
eventually queries_from masqueraded.test 192.168.1.7
on dns ip route add "$CLIENT" via 192.168.1.7
eventually pings dns 192.168.1.7
# It is told so at once: TCP by a reset, the rest by a closed port.
before=$(unreachables_at dns)
expect_not pings dns "$CLIENT"
after=$(unreachables_at dns)
expect [ "$after" -gt "$before" ]
status=0
on dns curl -s -m 20 "http://$CLIENT/" || status=$?
expect_eq "$status $(unreachables_at dns)" "7 $after"

# Except through a port forwarding, which a faulty one beside it does not spoil. The client finds it
# at the node's mesh address too, and the firewall's reload ran the extension parts again.
on client "$DEPS_DIR/host/bin/busybox" httpd -p 80 -h "$OVERLAY/etc/qm-firewall.d"
node_sh 'for address in 300.1.1.1 172.16.0.2; do
    qm-function create_uci_section_if_missing firewall redirect src=qm_mesh dest=lan \
      "proto=tcp udp" src_dport=8080 dest_ip=$address dest_port=80 target=DNAT
  done
  : >/tmp/firewall-parts; uci commit firewall; reload_config'
eventually on_node test -s /tmp/firewall-parts
expect_match "$(on dns curl -s -m 20 http://192.168.1.7:8080/probe)" 'echo ran'
expect_match "$(on client curl -s -m 20 http://192.168.1.7:8080/probe)" 'echo ran'

# A port mapping through the tunnel is not reflected: the tunnel's network has no address, even
# while its device has one, so there is none that the local hosts could come to.
mapping_rules() { on_node iptables -t nat -S | grep -E -- '--dport (10410|22) ' || true; }
node_sh 'ip tuntap add tun-qm-user mode tun; ip link set tun-qm-user up'
eventually node_sh 'ubus call network.interface.qm_vpn status | grep -q "\"up\": true"'
node_sh 'qm-function create_uci_section_if_missing firewall redirect src=qm_vpn dest=lan \
    "proto=tcp udp" src_dport=10410 dest_ip=172.16.0.2 dest_port=22 target=DNAT name=qm_vpn-10410
  uci commit firewall; reload_config'
MAPPING_RULES="-A fw3_PREROUTING -i tun-qm-user -p tcp -m tcp --dport 10410 -j DNAT --to-destination 172.16.0.2:22
-A fw3_PREROUTING -i tun-qm-user -p udp -m udp --dport 10410 -j DNAT --to-destination 172.16.0.2:22"
eventually prints "$MAPPING_RULES" mapping_rules
node_sh 'ip address add 10.8.0.2/24 dev tun-qm-user; fw3 reload 2>/dev/null'
expect_eq "$(mapping_rules)" "$MAPPING_RULES"

# A network follows a device that comes and goes later, as a tunnel's does.
node_sh 'uci set network.late=interface; uci set network.late.proto=none
  uci set network.late.ifname=tun-late; uci commit network; reload_config'
eventually on_node ubus call network.interface.late status >/dev/null
node_sh 'rm -f /var/run/qm-scheduling.d/*; ip tuntap add tun-late mode tun'
eventually sync_is_queued
on_node ip link delete tun-late
eventually node_sh 'ubus call network.interface.late status | grep -q "\"up\": false"'
