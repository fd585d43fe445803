#!/usr/bin/env bash
# The lab itself: what a node sees, what survives a reboot, and that nothing outlasts "down".
# shellcheck disable=SC2016
. "$(dirname "$0")/harness.sh"

uptime_seconds() { on_node cut -d . -f 1 /proc/uptime; }
uptime_exceeds() { (($(uptime_seconds) > $1)); }

# The processes on the node have their root in the lab's folder, and all others inherit a mark.
lab_processes() {
  grep -lsz "^LAB_MARK=$QM_LAB\$" /proc/[0-9]*/environ || true
  grep -ls "/$QM_LAB/root / " /proc/[0-9]*/mountinfo || true
}

expect_nothing_left() {
  eventually prints "" lab_processes
  expect_no_match "$(cat /proc/self/mountinfo)" "$QM_LAB|/run/netns/(node|client)"
  expect_no_match "$(ip -brief link)" '^(node-|client-|lan )'
  expect_not test -e "$LAB_DIR"
}

LAB_MARK=$QM_LAB boot client
expect_match "$(lab_processes)" environ
expect_match "$(lab_processes)" mountinfo

# Input, output and status pass through, and scripts get the real programs.
status=0
output=$(echo hello | node_sh 'cat; exit 7') || status=$?
expect_eq "$output $status" "hello 7"
expect_match "$(node_sh 'timeout 5 env ip -V')" iproute2

# The client is on the node's first port, and nothing leads out of the lab.
eventually on_node ping -q -c 1 -W 1 172.16.0.2
expect_eq "$(nsenter --target "$(<"$LAB_DIR/lab.pid")" --net ip route show default)" ""

# A tick runs the lines that it names and then the queue.
put /etc/cron.hourly/00-probe 755 <<<$'#!/bin/sh\necho ran >>/tmp/probe'
lab tick
expect_not on_node test -e /tmp/probe
lab tick hourly
expect_eq "$(on_node cat /tmp/probe)" ran

# The uptime jumps and then runs on.
lab advance 3600
lab advance 3600
expect uptime_exceeds 7199
eventually uptime_exceeds "$(uptime_seconds)"

# A reboot keeps /etc and loses RAM. Only an orderly one stops the services.
put /etc/init.d/probe 755 <<'END'
#!/bin/sh /etc/rc.common
STOP=1
stop_service() { echo stopped >>/etc/probe; }
END
node_sh '/etc/init.d/probe enable; touch /var/run/volatile; uci set system.ntp.staged=1'
lab reboot
lab reboot --hard
expect_eq "$(on_node cat /etc/probe)" stopped
expect_not on_node test -e /var/run/volatile
expect_not on_node uci -q get system.ntp.staged
expect_not uptime_exceeds 600

lab down
expect_nothing_left

# An "up" that is interrupted in the middle of the boot, politely or not.
put /etc/uci-defaults/00-hang <<<'touch /etc/hanging; sleep 600'
for signal in TERM KILL; do
  LAB_MARK=$QM_LAB "$PROJECT_DIR/scripts/lab" up --no-build 2>/dev/null &
  eventually test -e "$NODE_ROOT/etc/hanging"
  kill "-$signal" $!
  expect_not wait $!
  [ "$signal" = TERM ] || lab down
  expect_nothing_left
done
