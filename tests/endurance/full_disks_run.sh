#!/usr/bin/env bash
# /tmp and /etc run full, while the node has to replace its tunnel and its routing daemons.
. "$(dirname "$0")/endurance.sh"

# Longer than an announced service lives without being confirmed.
FULL_MINUTES=100

# fill FOLDER: the count keeps it from filling anything but a small file system.
fill() {
  expect_match "$(on_node dd if=/dev/zero "of=$1/ballast" bs=4k count=4096 2>&1)" 'No space left'
}

# A flash file system has no such room behind the end of a file.
fill_last_block() { node_sh "printf '%*s\\n' \$((4095 - \$(stat -c %s $1) % 4096)) '' >>$1"; }

# Whatever the node frees is taken again, as a growing file would.
live_with_full() {
  local minutes
  for ((minutes = 0; minutes < FULL_MINUTES; minutes += 10)); do
    on_node sh -c "head -c 16777216 /dev/zero >>$1/ballast; /lab/live 10" &>/dev/null
  done
}

has_all_daemons() { node_sh 'pidof olsrd && pidof olsrd2 && pidof dnsmasq' >/dev/null; }
uses_pushed_servers() { on_node grep -qx server=10.1.0.1 /var/run/dnsmasq.servers; }

boot_joined_node
on_node mount -o remount,size=8m /tmp
for folder in /tmp /etc; do
  step "$folder is full on a quiet node"
  fill $folder
  live_with_full $folder
  expect reaches_internet client
  on_node rm $folder/ballast
  live 60
  expect_recovery

  step "$folder is full when the daemons die"
  fill_last_block /etc/banner
  fill $folder
  kill_tunnel
  on_node killall -KILL olsrd olsrd2
  live_with_full $folder
  [ $folder = /tmp ] || expect has_all_daemons
  on_node rm $folder/ballast
  live 10
  expect_recovery
  expect has_all_daemons
  eventually uses_pushed_servers
done

step "The node boots with a full /etc"
fill /etc
lab reboot --hard
live_with_full /etc
expect_belongings
reaches_internet client && echo "    it has a tunnel all the same"
on_node rm /etc/ballast
expect_recovery
