#!/usr/bin/env bash
# After an upgrade to a firmware without modules, the node finds its way back all by itself.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/tunnel.sh"
PATIENCE_SECONDS=300

what_must_stay() {
  node_sh 'uci get qm-core.settings.qm_id; grep ^root: /etc/shadow
    md5sum /etc/openvpn/quelmar_user/qm_aps.*; grep -E "^(rank|offset) " /etc/qm-services.d/gw_*'
}

boot servers gateway1 gateway2
node_sh "qm-function set_quelmar_id 1.23
  echo root:my-own | chpasswd
  qm-function set_configured_quelmar_opkg_repository_url https://downloads.quelmar.example/gone
  touch /etc/stray-file"
eventually connects_to "$GATEWAY1"
on_node qm-function move_service_top "$GATEWAY2" gw
before=$(what_must_stay)

lab upgrade
expect_eq "$(on_node qm-function get_missing_modules)" $'qm-openvpn\nqm-olsr2'
expect_not on_node test -e /etc/stray-file
expect_eq "$(what_must_stay)" "$before"
expect_eq "$(on_node ls /etc/uci-defaults)" ""

eventually connects_to "$GATEWAY2"
lab tick
eventually reaches_internet node
expect on_node qm-function is_qm_module_installed_and_enabled qm-olsr2
eventually on_node pidof olsrd2
expect_eq "$(what_must_stay)" "$before"

version=$(<"$WWW_DIR/downloads/openwrt/stable/latest/version.txt")
expect_eq "$(on_node opkg list-installed qm-openvpn)" "qm-openvpn - $version"
expect_eq "$(on_node qm-function get_qm_firmware_version_latest_stable_if_outdated)" ""
expect_no_match "$(on_node qm-function get_custom_log_content opkg_quelmar)" 'errors|conffile'
