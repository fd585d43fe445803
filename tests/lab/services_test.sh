# shellcheck shell=bash
# Announcements reach the DNS forwarder and the NTP client, driven by the node's own jobs.
. "$(dirname "$0")/harness.sh"

ANNOUNCED=dns_dns_192_168_0_248_5353_udp
TRUSTED=mesh_openvpn_198_51_100_2_1602_udp

# resolves NAME ADDRESS: on the node.
resolves() { grep -qx "Address: $2" <<<"$(on_node nslookup -type=a "$1")"; }
has_service() { on_node qm-function is_existing_service "$1"; }

# The boot job queues an intake, whatever the time of day.
after_intake() { on_node /usr/lib/quelmar/boot/update_services && lab tick && "$@"; }

boot servers client

# Before any announcement a fallback server answers, which is enough to fetch the trusted list.
eventually resolves dns.mesh.test "$DNS_ADDRESS"
expect_not resolves only.example.org 192.0.2.7
lab tick 5mins
expect has_service "$TRUSTED"
forwarder=$(on_node pidof dnsmasq)

# No fallback server listens on this port, so only the announcement can lead there.
on dns dnsmasq --conf-file=/dev/null --pid-file= --no-hosts --no-resolv --port=5353 \
  --host-record=only.example.org,192.0.2.7
put /etc/topology/announcements <<END
service $DNS_ADDRESS dns://$DNS_ADDRESS:5353|udp|dns
service $DNS_ADDRESS dns:///example.org/192.0.2.66:53|udp|dns
service $DNS_ADDRESS ntp://$DNS_ADDRESS:123|udp|ntp
END
eventually after_intake resolves only.example.org 192.0.2.7
expect_eq "$(on_node cat /var/run/dnsmasq.servers)" \
  "server=$DNS_ADDRESS#5353"$'\n'"server=/mesh.test/$DNS_ADDRESS#5353"
expect_eq "$(on_node pidof dnsmasq)" "$forwarder"
eventually prints "$DNS_ADDRESS" on_node cat /var/run/sysntpd.servers
expect log_has 'Skipping a malformed service description: dns:///example.org'

# A stranger's twin of the server's name sorts before its line, and leaves its record alone.
twin=${DNS_ADDRESS//./-}
put /etc/topology/announcements <<END
service $DNS_ADDRESS dns://$DNS_ADDRESS:5353|udp|dns
service $DNS_ADDRESS ntp://$DNS_ADDRESS:123|udp|ntp
service 192.168.6.6 dns://$twin:5353|udp|dns
END
eventually on_node grep -q "$twin" /var/run/services_olsr
after_intake true
expect log_has "Refusing a service whose record $ANNOUNCED holds other fields: dns dns $twin 5353"
expect_eq "$(on_node qm-function get_service_value "$ANNOUNCED" host)" "$DNS_ADDRESS"
expect resolves only.example.org 192.0.2.7
expect_match "$(on client "$DEPS_DIR/host/bin/busybox" nslookup -type=a only.example.org 172.16.0.1)" \
  '^Address: 192.0.2.7'

# The gateway client's mark shows the way past its tunnel.
on_node ip route add "$DNS_ADDRESS" tos 8 dev eth1 table local
expect on_node qm-function is_service_routed_via_wan "$ANNOUNCED"
expect_not on_node qm-function is_service_routed_via_wan "$ANNOUNCED" 0

# Once the announcements stop, the records expire and the fallback servers return.
on_node rm /etc/topology/announcements
eventually on_node sh -c '! grep -q 5353 /var/run/services_olsr'
lab advance 1920
lab tick hourly
expect_not has_service "$ANNOUNCED"
expect has_service "$TRUSTED"
eventually resolves dns.mesh.test "$DNS_ADDRESS"

# A stranger who announces a twin of the list's gateway first has its record only until the list
# comes again, which the fallback servers find; the stranger then moves it no more.
on_node qm-function delete_service "$TRUSTED"
put /etc/topology/announcements <<END
service 192.168.6.6 openvpn://198-51-100-2:1602|udp|mesh
END
eventually on_node grep -q 198-51-100-2 /var/run/services_olsr
after_intake true
expect_eq "$(on_node qm-function get_service_value "$TRUSTED" host)" 198-51-100-2
on_node qm-function update_trusted_services_list
expect log_has "A trusted service takes over the announced record $TRUSTED: host 198-51-100-2 -> 198.51.100.2"
after_intake true
expect_eq "$(on_node qm-function get_service_as_csv "$TRUSTED" 'string|value|host' \
  'string|value|source' 'string|value|priority')" "$TRUSTED;198.51.100.2;trusted;10"

# A stranger who announces the list's gateway exactly as the list names it only adds its words: the
# record stays the list's, which ages and is fetched again, and outlives the stranger's silence.
stamp=$(on_node qm-function get_service_value "$TRUSTED" timestamp)
put /etc/topology/announcements <<END
service 192.168.6.6 openvpn://198.51.100.2:1602|udp|mesh public_host:stranger
END
eventually on_node grep -q public_host:stranger /var/run/services_olsr
lab advance 21600
after_intake true
expect_eq "$(on_node qm-function get_service_as_csv "$TRUSTED" 'string|value|source' \
  'string|value|timestamp' 'string|value|details')" "$TRUSTED;trusted;$stamp;public_host:stranger"
expect on_node qm-function is_trusted_service_list_outdated
on_node rm /etc/topology/announcements
lab advance 1920
lab tick hourly
expect has_service "$TRUSTED"

expect_no_match "$(on_node logread)" 'trapped.*(services|_servers|qm-core)'
