#!/usr/bin/env bash
# The daily dump tells of the real node, and a neighbour gets all of it through the mesh.
. "$(dirname "$0")/harness.sh"

HEARD=$SCRATCH/heard

dump() { on_node cat /tmp/database.json; }

# The dump's lines as the table's name and all values, separated by tabs.
dump_fields() {
  dump | sed -E 's/^\{"(\w+)":\{/\1/; s/ ?"\w+":"(([^"\\]|\\.)*)"(,|\}\}$)/\t\1/g; s/\\(.)/\1/g'
}

expect_complete_dump() {
  expect_eq "$(dump_fields | awk -F '\t' '{ print $1, NF - 1 }' | uniq)" $'ifaces 54\nnodes 45'
}

# has_heard ORIGINATOR: each line, without its first and its last value.
has_heard() {
  local sent
  sent=$(dump_fields | sed -E "s/^(\w+)\t[^\t]*(.*)\t[^\t]*$/$1\t304\t\1\2/" | sort)
  [ "$(awk -F '\t' -v sender="$1" '$1 == sender' "$HEARD" | sort -u)" = "$sent" ]
}

boot neighbour
on neighbour "$BUILD_DIR/tests/dataservice_plugin/listener" eth0 >"$HEARD" &
eventually grep -q listening "$HEARD"

step "The daily job writes the dump"
put /etc/openwrt_release <<<"DISTRIB_ID='An \"odd\" \\ näme'"
on_node /etc/cron.daily/qm-update-status-dump
expect_complete_dump
expect_match "$(dump)" '"if_name":"wlan0".*"qm_zones":"qm_mesh","qm_olsr":"1".*"wlan_mode":"Ad-Hoc"'
expect_match "$(dump)" '"if_name":"br-lan","if_type_bridge":"eth0".*"qm_zones":"lan","qm_olsr":"0"'
expect_match "$(dump)" '"qm_ipv6_mainip":"fd00:db8:.*"qm_core_ver":"[0-9].*"qm_olsrd_status":"1"'
expect_match "$(dump_fields)" $'\tAn "odd" \\\\ näme\t'

step "olsrd floods it, over IPv4 and over IPv6"
plugin=$(on_node qm-function get_and_enable_olsrd_library_uci_prefix qmdataservice_light)
node_sh "uci set $plugin.interval=1; qm-function apply_changes olsrd"
eventually has_heard 192.168.39.127
expect_match "$(on_node cat /var/run/daemons/olsrd/main.out)" 'Ignored parameter "inc-interval"'
node_sh "uci set olsrd.@olsrd[0].IpVersion=6; uci set olsrd.@olsrd[0].MainIp=fd00:db8::7f
  uci commit olsrd; /etc/init.d/olsrd restart"
eventually has_heard fd00:db8::7f

step "A user gateway tells which neighbours are behind its devices"
put /usr/lib/quelmar/made-up.so <"$BUILD_DIR/tests/status/libmade_up_modules.so"
on_node qm-update-status-dump
expect_match "$(dump)" '"qm_ugw_status":"1".*"qm_ugw_connected":"192.168.1.5"'

step "It is complete with olsrd dead, without the optional packages and with a source missing"
node_sh '/etc/init.d/olsrd stop; rm /etc/openwrt_release
  cd /usr/lib/quelmar; rm made-up.so qm-openvpn.so qm-olsr2.so qm-certificates.so'
on_node qm-update-status-dump
expect_complete_dump
expect_no_match "$(dump)" '"qm_olsr":"1"'
expect_match "$(dump)" '"qm_ipv6_mainip":"",.*"sys_os_type":"",.*"qm_olsrd_status":"0".*"qm_vpn_status":""'

step "It waits for an installation across a jump of the clock"
# The clock jumps an hour after the first try that finds the lock taken, and the installation that
# holds it ends after the second.
put /tmp/probe/opkg 755 <<'END'
#!/bin/sh
/bin/opkg "$@"
status=$?
[ "$status" != 255 ] || case $(echo >>/tmp/opkg-busy && wc -l </tmp/opkg-busy) in
  1) printf '%12d\n' 3600 >/lab/clock-shift ;;
  2) echo >/tmp/opkg-release ;;
esac
exit "$status"
END
node_sh ': >/tmp/opkg-busy; mkfifo /tmp/opkg-release; mkdir -p /var/lock
  flock /var/lock/opkg.lock sh -c "read -r _ </tmp/opkg-release" </dev/null >/dev/null 2>&1 &'
# shellcheck disable=SC2016
eventually prints 'status 255' node_sh 'opkg status base-files >/dev/null 2>&1 || echo "status $?"'
# shellcheck disable=SC2016
node_sh 'PATH=/tmp/probe:$PATH qm-update-status-dump'
expect_match "$(dump)" '"sys_os_arc":"mipsel_24kc".*"qm_core_ver":"[0-9]'
expect_not log_has 'stayed busy'
