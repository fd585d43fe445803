#!/usr/bin/env bash
# A freshly flashed node sets itself up, tells its story in the banner and learns of newer firmware.
. "$(dirname "$0")/harness.sh"

restart_lines() { on_node grep -c ' - system restart -' /etc/banner || true; }
logs_restarts() { lab tick && prints "$1" restart_lines; }

STEPS=$SCRATCH/steps
mkdir "$STEPS"
cp -d "$BUILD_DIR"/stage/qm-*/etc/uci-defaults/* "$STEPS"
expect_eq "$(find "$STEPS" -mindepth 1 | wc -l)" 12

boot servers
expect_eq "$(on_node ls /etc/uci-defaults)" ""
expect_eq "$(on_node uci get qm-core.modules.installed)" "qm-openvpn qm-olsr2"
expect_eq "$(on_node uci get qm-core.modules.enabled)" qm-olsr2
expect_match "$(on_node cat /etc/banner)" '^ -+ with quelmar firmware [0-9.]+-[0-9]+ -+$'

IFS='$' read -r _ _ salt digest < <(on_node sed -n 's/^root:\([^:]*\):.*/\1/p' /etc/shadow)
expect_eq "$(openssl passwd -1 -salt "$salt" "$(root_password)")" "\$1\$$salt\$$digest"
expect_not grep -rqF "$(root_password)" "$BUILD_DIR/stage"
# The build's copies of it in the clear are for its owner's eyes only.
while read -r holder; do
  expect_eq "$(stat -c %a "$holder")" 600
done < <(grep -rlF "$(root_password)" "$BUILD_DIR")
expect_eq "$(stat -c %a "$SECRETS_DIR")" 700

eventually logs_restarts 1
expect_eq "$(on_node qm-function get_potential_error_messages)" ""
expect_no_match "$(on_node logread)" MIGRATION

latest=$WWW_DIR/downloads/openwrt/stable/latest
expect_eq "$(on_node qm-function get_qm_firmware_version_latest_stable_if_outdated)" \
  "$(<"$latest/version.txt")"
on_node wget -q -O - "$(on_node qm-function get_qm_firmware_upgrade_image_url)" |
  cmp - "$BUILD_DIR/next-image.tar"

lab reboot
eventually logs_restarts 2
lab tick
expect_eq "$(restart_lines)" 2

# Every step again: new minutes in the crontab and a fresh header are all that comes of it.
before=$(files_in_etc)
cp -d "$STEPS"/* "$NODE_ROOT/etc/uci-defaults/"
on_node sh -c '. /etc/init.d/boot; uci_apply_defaults'
expect_eq "$(on_node ls /etc/uci-defaults)" ""
unless_rewritten() { grep -Ev ' /etc/(banner|crontabs/root)$'; }
expect_eq "$(files_in_etc | unless_rewritten)" "$(unless_rewritten <<<"$before")"
expect_eq "$(on_node grep -c quelmar /etc/banner)" 1
expect_eq "$(on_node grep -c schedule_parts /etc/crontabs/root)" 4
