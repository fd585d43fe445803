# shellcheck shell=bash
# The status dump, the error filter, the zero stream and the plugin's size.
. "$(dirname "$0")/../budgets.sh"
export QM_LAB_VPN=on
boot

for number in 1 2; do
  on node ip link add "left$number" up type veth peer name "right$number"
  on node ip link set "right$number" up
done
seq 100 | awk '{ print "openvpn://192.168.7." $1 ":1600|udp|gw\t\t#192.168.7." $1 }' |
  put /var/run/services_olsr
node_sh 'qm-function update_olsr_services; qm-update-status-dump'
expect_eq "$(on_node grep -c ifaces /tmp/database.json)" 8
expect_eq "$(on_node grep -o '192.168.7.[0-9]*:' /tmp/database.json | wc -l)" 100
floors "the dump, with 8 interfaces and 100 gateways" 80 -r 21 qm-update-status-dump

# Every tenth line speaks of an error, and half of those are harmless.
node_sh 'uci set system.@system[0].log_size=2048; uci commit system; /etc/init.d/log restart'
seq 10000 | awk '
  $1 % 20 == 0 { print "openvpn(gw): TLS Error: key negotiation " $1 " failed to occur in time"; next }
  $1 % 20 == 1 { print "[ERROR] step " $1 " of the task has failed"; next }
  { print "dnsmasq: using nameserver 192.168.0.248#53 for the query number " $1 }' | on_node logger
eventually log_has 'negotiation 10000 '
expect_eq "$(on_node qm-function get_potential_error_messages | wc -l)" 500
floors "the error filter over 10,000 lines" 20 -r 31 qm-function get_potential_error_messages

READER='dd of=/dev/null bs=64k count=4096 iflag=fullblock 2>/dev/null'
measure -r 11 sh -c "/www/cgi-bin/zero | $READER" --versus sh -c "dd if=/dev/zero bs=8k | $READER"
at_least "the zero stream's speed, against dd" "$(quotient "$REFERENCE_US" "$TIME_US")" 0.9 times

at_most "the stripped MIPS plugin" \
  "$(stat -c %s "$PROJECT_DIR"/build/mips/stage/olsrd-*/usr/lib/*.so.0.1)" 16384 bytes
