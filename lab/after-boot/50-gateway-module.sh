# shellcheck shell=bash
# What the operator does once the node has its certificate.
[ "$QM_LAB_VPN" = off ] || on_node qm-function enable_qm_module qm-openvpn
