#!/usr/bin/env bash
# Programs that edit the configuration at once, as the web pages, the tasks and the hooks do,
# keep every edit: the store alone would lose those staged during another program's commit.
. "$(dirname "$0")/harness.sh"

NODE=https://172.16.0.1
BASE=$NODE/cgi-bin/luci
fetch() { on client curl --silent --show-error --insecure --max-time 120 "$@"; }

# sorted_items PATH: the items of a list, one a line, in byte order.
sorted_items() { on_node uci -q get "$1" | tr ' ' '\n' | sort; }

# expected_items PREFIX COUNT: PREFIX1 to PREFIXCOUNT, one a line, in byte order.
expected_items() { seq -f "$1%g" "$2" | sort; }

boot client

on_node uci set qm-core.race=race
on_node uci commit qm-core

# 24 programs each stage one item and apply it, all at once: each opens the gate and waits on it
# until its last writer goes away.
# shellcheck disable=SC2016
node_sh 'mkfifo /tmp/gate; exec 3<>/tmp/gate
for i in $(seq 24); do
  (exec 4</tmp/gate 3>&-; touch "/tmp/ready.$i"; read -r _ <&4 || true
    qm-function uci_add_list qm-core.race.items "edit$i" && qm-function apply_changes qm-core) &
done
while [ "$(ls /tmp/ready.* | wc -l)" -lt 24 ]; do :; done
exec 3>&-; wait'
expect_eq "$(sorted_items qm-core.race.items)" "$(expected_items edit 24)"
expect_eq "$(on_node uci changes qm-core)" ""

# Two programs that apply qm-core at once both refresh the NTP servers from a list that is missing,
# and the list still holds each server once.
on_node uci -q delete system.ntp.server
on_node uci commit system
node_sh 'qm-function apply_changes qm-core & qm-function apply_changes qm-core & wait'
servers=$(sorted_items system.ntp.server)
expect_match "$servers" .
expect_eq "$servers" "$(sort -u <<<"$servers")"

session=(--cookie "$(fetch --include --data "luci_username=root&luci_password=$(root_password)" \
  "$BASE/quelmar" | grep -o 'sysauth=[0-9a-f]*')")
session+=(--form-string "token=$(fetch "${session[@]}" "$BASE/quelmar/basis/einstellungen" |
  grep -oP 'name="token" value="\K[0-9a-f]{32}(?=")' | head -n 1)")

# A task that edits and applies again and again, as the periodic jobs do, runs beside the pages
# until they are done.
put /tmp/edit-task 755 <<'END'
#!/bin/sh
i=0
until [ -e /tmp/pages-done ] || [ $i = 500 ]; do
  i=$((i + 1))
  qm-function uci_add_list qm-core.race.tasks "task$i" && qm-function apply_changes qm-core
done
echo $i >/tmp/task-edits
END
on_node qm-function schedule_task <<</tmp/edit-task
lab tick &
tick=$!
key=$(md5sum <<</tmp/edit-task | cut -d ' ' -f 1)
eventually on_node test -e "/var/run/qm-scheduling.d/$key.running"

posts=()
for port in $(seq 2001 2012); do
  fetch "${session[@]}" --header "Origin: $NODE" --form src_dport="$port" \
    --form dest_ip=172.16.0.2 --form dest_port=80 --form wan=Add \
    --output /dev/null "$BASE/quelmar/basis/portweiterleitung" &
  posts+=($!)
done
for _ in 1 2 3 4; do
  fetch "${session[@]}" --header "Origin: $NODE" --form save=1 --form use_olsrd_ntp=1 \
    --form services_sorting=hop --output /dev/null "$BASE/quelmar/basis/einstellungen" &
  posts+=($!)
done
for post in "${posts[@]}"; do wait "$post"; done
on_node touch /tmp/pages-done
wait "$tick"

expect_eq "$(sorted_items qm-core.race.tasks)" \
  "$(expected_items task "$(on_node cat /tmp/task-edits)")"
expect_eq "$(on_node uci show firewall | grep -o "src_dport='20..'" | sort)" \
  "$(seq -f "src_dport='%g'" 2001 2012)"
expect_eq "$(on_node uci get qm-core.settings.use_olsrd_dns)" 0
expect_eq "$(on_node uci get qm-core.settings.use_olsrd_ntp)" 1
expect_eq "$(on_node uci get qm-core.settings.service_sorting)" hop
for package in qm-core firewall; do expect_eq "$(on_node uci changes "$package")" ""; done
