#!/usr/bin/env bash
# What an operator in trouble turns to: the report archive and the console summary.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/tunnel.sh"

REPORT=$SCRATCH/report
REPORT_FILES=(
  dns.uci resolv.conf resolv.conf.auto dnsmasq.conf dnsmasq.servers dns_tests.log
  iptables_{filter,nat,mangle}.rules uci_firewall
  ping.log traceroute.log ip_rules.txt ip_route_table_{main,olsrd}.txt rt_tables
  network_addresses.txt uci_network olsrd.conf olsrd_runtime.conf olsrd_routes.log services_olsr
  processes.txt sockets.txt vpn_tunnel_{routen,ping}.log uci_qm-openvpn
  ping_public.log traceroute_public.log services.log qm-services{,-volatile}.d.txt
  system.uci config_files.txt uci_defaults_files.txt dmesg logread opkg_installed.txt banner
  uptime.txt iwinfo.log uci_wireless
)

report_has() { expect_match "$(<"$REPORT/$1")" "$2"; }

boot gateway1 neighbour

step "The report has every file, and nothing private"
# shellcheck disable=SC2016
node_sh '
  touch /etc/config/qm-openvpn; uci set qm-openvpn.settings=settings
  for option in wireless.@wifi-iface[0].key wireless.@wifi-iface[0].auth_secret \
    network.wan.password network.wan.private_key network.lan.preshared_key \
    firewall.@defaults[0].password dhcp.@dnsmasq[0].key system.@system[0].password \
    qm-openvpn.settings.priv_key_pwd; do uci set "$option=planted"; done
  uci commit
  logger "DHCPACK(br-lan) planted"
  qm-function update_olsr_route_cache; qm-function update_olsr_services
  # Probes for absent hosts then fail at once.
  for host in 0.247 0.1 1.1 2.1 3.1; do ip rule add priority 1 to 192.168.$host prohibit; done'
on_node qm-function generate_report
on_node cat /tmp/qm_report.tar.gz | tar -xz -C "$SCRATCH"
expect_eq "$(LC_ALL=C ls "$REPORT")" "$(printf '%s\n' "${REPORT_FILES[@]}" | LC_ALL=C sort)"
expect_not log_has 'reports script failed'
expect_not grep -r planted "$REPORT"
expect_not grep link/ "$REPORT/network_addresses.txt"
expect_not grep -v '^dhcp.@dnsmasq' "$REPORT/dns.uci"
report_has uci_wireless "ssid='"
report_has ping.log '^ping 192.168.0.246 - OK$'
report_has ping.log '^ping 192.168.0.247 - Error$'
report_has ping_public.log '^ping6 2001:db8::4 - Error$'
report_has traceroute.log '^ *1 +192.168.0.248 '
report_has ip_route_table_olsrd.txt '^192.168.1.6 via 192.168.1.5'
report_has olsrd_routes.log '^Table: Routes'
report_has services.log "^$GATEWAY1"
report_has sockets.txt ':2006 .*/olsrd'
report_has opkg_installed.txt '^qm-core '

step "The summary shows links, radios, the tunnel and only the errors that matter"
expect_match "$(on_node qm-status)" '^no internet connection$'
eventually connects_to "$GATEWAY1"
node_sh 'logger -t openvpn "TLS Error: too late"; logger -t driver "It crashed"'
eventually log_has 'It crashed'
summary=$(on_node qm-status)
expect_match "$summary" $'^\t.* driver: It crashed$'
expect_no_match "$summary" 'TLS Error|Local IP'
expect_match "$summary" $'^192.168.39.127\t192.168.1.5\t'
expect_match "$summary" $'::5\tsymmetric=true\tlinkcount=1\tmetric_in=24Mbit/s\tmetric_out=36Mbit/s$'
expect_match "$summary" '^wlan0 +ESSID: '
expect_match "$summary" '^ {10}Associated peers: 2$'
expect_match "$summary" '^192.168.0.246:1600 via gate246.example.org$'
