#!/usr/bin/env bash
# Two days in which nothing happens: nothing may grow, be reloaded or be written to the flash.
. "$(dirname "$0")/endurance.sh"

SETTLING_MINUTES=90
DAY_HOURS=24
# Numbers get longer, and allocators round.
SPARE_BYTES=1024
SPARE_KILOBYTES=512

# A draft that came and went shows in the times of its folder.
flash_state() { node_sh 'find /etc | sort | xargs stat -c "%n %i %s %y %z"'; }

daemons() { node_sh 'grep . /var/run/daemons/*/*.pid'; }

# "NAME AMOUNT" for all that could pile up.
stock() {
  processes | tr " " _ | uniq -c | awk '{ print "processes:" $2, $1 }'
  # shellcheck disable=SC2016
  node_sh 'find /tmp ! -path "/tmp/run/uptime/*" | xargs stat -c "bytes:%n %s"
    for file in /var/run/daemons/*/*.pid; do
      read -r pid <"$file"
      echo "descriptors:$file $(ls "/proc/$pid/fd" | wc -l)"
      echo "kilobytes:$file $(awk "/^VmData/ { print \$2 }" "/proc/$pid/status")"
    done
    echo "rules $({ ip rule; ip -6 rule; iptables-save; } | wc -l)"
    echo "routes $(ip route show table all | wc -l)"'
}

# growth BEFORE AFTER
growth() {
  awk -v bytes=$SPARE_BYTES -v kilobytes=$SPARE_KILOBYTES '
    NR == FNR { before[$1] = $2; next }
    { spare = /^bytes:/ ? bytes : /^kilobytes:/ ? kilobytes : 0 }
    !($1 in before) { print $1, "is new"; next }
    $2 > before[$1] + spare { print $1, "grew from", before[$1], "to", $2 }' "$1" "$2"
}

# Both days end with an empty queue: the last minutes run what the others have queued.
live_a_day() {
  local hour
  for ((hour = 1; hour <= DAY_HOURS; hour++)); do
    live 60
    expect has_working_tunnel
    ((hour % 6)) || echo "    hour $hour, after $SECONDS s"
  done
  lab tick
  lab tick
  stock >"$SCRATCH/$1"
}

boot_joined_node
live $SETTLING_MINUTES
# shellcheck disable=SC2016
on_node sed -i '$i echo "$SERVICE $action" >>/lab/init-actions' /etc/rc.common
node_sh ': >/lab/init-actions; logread -f >/lab/system.log 2>&1 </dev/null &'
flash=$(flash_state)
running=$(daemons)

step "The first day"
live_a_day first
step "The second day"
live_a_day second

log=$(<"$NODE_ROOT/lab/system.log")
findings=$(
  growth "$SCRATCH/first" "$SCRATCH/second"
  diff <(echo "$flash") <(flash_state) | sed -n 's/^[<>]/written:/p' || true
  diff <(echo "$running") <(daemons) | sed -n 's/^>/restarted:/p' || true
  sort "$NODE_ROOT/lab/init-actions" | uniq -c
  grep -E 'SIGHUP|updating DNS servers|Failed to acquire|Skipping|[Ee]rror|ERROR' <<<"$log" |
    cut -d ' ' -f 5- | sort | uniq -c || true
  node_sh 'find /var/run/ -name "qm-*.lock" -o -path "*/qm-scheduling.d/*"'
)
expect_eq "$findings" ''
# The hourly and the daily jobs did run.
expect test "$(grep -c 'updating traceroute' <<<"$log")" -ge $((2 * DAY_HOURS - 1))
expect on_node test -s /tmp/database.json
expect_belongings
echo "    $(wc -l <<<"$log") lines were logged; /tmp holds $(on_node du -sk /tmp | cut -f 1) KiB"
