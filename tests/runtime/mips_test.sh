#!/usr/bin/env bash
# The MIPS build of the node library at work, in a scratch root under qemu-user.
# Usage: mips_test.sh STAGE_DIR UCI_PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
stage=$1 uci=$2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# script NAME BODY: a program on the node's PATH.
script() { printf '#!/bin/sh\n%s\n' "$2" | install -D /dev/stdin "$root/bin/$1"; }

# emulated NAME PROGRAM
emulated() {
  script "$1" "exec qemu-mipsel -L /usr/mipsel-linux-gnu \
    -E 'LD_LIBRARY_PATH=$DEPS_DIR/mipsel/usr/lib/mipsel-linux-gnu' '$2' \"\$@\""
}

# expect TEXT COMMAND...: what the command prints.
expect() {
  local printed
  printed=$("${@:2}") || die "'${*:2}' ended with status $?."
  [ "$printed" = "$1" ] || die "'${*:2}' printed '$printed' instead of '$1'."
}

for package in "$stage"/*/; do cp -a "$package." "$root"; done
mkdir -p "$root"/{etc/config,tmp}
emulated qm-function "$root/usr/bin/qm-function"
emulated uci "$uci"
script logger "cat >>'$root/log'"
ln -s /bin/sh "$root/bin/sh"
export IPKG_INSTROOT=$root PATH=$root/bin:$PATH

expect 39.127 qm-function get_qm_core_default qm_id_preset

# The module file of the core, and a setting from another process.
printf "config settings 'settings'\n\toption qm_id '2.54'\n" >"$root/etc/config/qm-core"
expect 192.168.2.54 qm-function get_main_ip

# Numbers beyond 32 bits.
truncate --size 5G "$root/tmp/large"
expect 5368709120 qm-function get_filesize /tmp/large

# A task's name is a digest, for which libcrypto is loaded.
task='qm-function get_main_ip'
qm-function schedule_task <<<"$task"
expect "$task" cat "$root/var/run/qm-scheduling.d/$(md5sum <<<"$task" | cut -c 1-32)"
qm-function run_with_cron_lock run_scheduled_tasks
expect 192.168.2.54 cat "$root/log"

# A failure is an exception, which has to pass through the module file.
status=0
qm-function get_zone_interfaces 2>/dev/null || status=$?
expect 1 echo "$status"
expect "ERROR [trapped]: 'get_zone_interfaces '" tail -n 1 "$root/log"
