#!/usr/bin/env bash
# The three repair jobs and the two tools, on a 5 GHz access point.
# shellcheck disable=SC2016
. "$(dirname "$0")/harness.sh"

STALLED=/etc/cron.5mins/qm_workaround_wifi_master_hangs
OUTDOOR=/etc/cron.daily/qm_workaround_outdoor_channel_switch

# radio [LINE...]: describes the radio, with one cell of the mesh in reach.
radio() {
  printf '%s\n' "radio wlan0 radio0 11a" "cell wlan0 02:00:00:00:03:01 44 -70 none $(site_value WIFI_SSID)" \
    "$@" | put /etc/radios.conf
}
station() { echo "station wlan0 02:00:00:00:02:01 -61 $1 $2"; }
channel() { on_node iwinfo wlan0 info | sed -n 's/.*Channel: \([0-9]*\).*/\1/p'; }
events() { on_node grep -c "$1" /etc/banner || true; }

radio "$(station 10 10)"
boot servers
expect_eq "$(channel)" 36
expect_eq "$(node_sh 'qm-wifi quality 2>/dev/null | head -n 1')" "Signal: -61 dBm"

# Counters that move are left alone; those that stand still restart the access point, once.
hostapd=$(on_node pidof hostapd)
on_node "$STALLED"
radio "$(station 20 20)"
on_node "$STALLED"
expect_eq "$(on_node pidof hostapd)" "$hostapd"
node_sh "$STALLED; $STALLED"
expect_eq "$(events 'wifi master hangs')" 1
expect_not prints "$hostapd" on_node pidof hostapd
expect_match "$(on_node ip -4 address show dev wlan0)" 192.168.39.127/16

# A channel of the weather radars gives way to the automatic choice.
node_sh 'uci set wireless.radio0.channel=120; uci commit wireless; wifi
  /etc/cron.5mins/qm_workaround_wifi_tdwr_channel_fix'
expect_eq "$(channel) $(events "was: '120', now: 'auto'")" "100 1"

# There the access point cannot scan, so a scan takes it indoors for a moment.
expect_not on_node iwinfo wlan0 scan 2>/dev/null
expect_eq "$(on_node qm-wifi list-networks)" $'-70\t44\t40\t'"$(site_value WIFI_SSID)"
expect_eq "$(on_node uci get wireless.radio0.channel)" auto
eventually prints 100 channel

# Radar drives it indoors, and the daily job brings it back.
radio "radar wlan0 40"
on_node wifi
radio
expect_eq "$(channel)" 40
node_sh "$OUTDOOR; $OUTDOOR"
expect_eq "$(channel) $(events 'outdoor channel workaround')" "100 1"

# A published work-around is installed, runs and is removed again.
published=$WWW_DIR/dev/browser/qm_firmware/quelmar/workarounds
mkdir -p "$published"
echo '<a title="View File" href="x">qm_workaround_probe</a>' >"$published/index.html"
printf '#!/bin/sh\ntouch /tmp/probed\n' >"$published/qm_workaround_probe"
node_sh "echo nameserver $DNS_ADDRESS >/tmp/resolv.conf"
expect_eq "$(on_node qm-workarounds list)" qm_workaround_probe
node_sh 'qm-workarounds install qm_workaround_probe hourly; /etc/cron.hourly/qm_workaround_probe
  test -e /tmp/probed; qm-workarounds remove "*_probe"'
expect_no_match "$(on_node qm-workarounds list-installed)" probe
