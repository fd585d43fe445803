// The migrations from the time when the optional modules were built in.
#pragma once

namespace qm {

/// The tunnel program no longer takes 0 and 1 for its compression.
void coerce_openvpn_comp_lzo();

/// Stages the service order that the old gateway settings stood for.
void transfer_vpn_sort_criteria_and_autosearch();

/// Has `transfer_gateway_uci_settings` run once the gateways have been announced, if it has work.
void start_gateway_settings_transfer();

/// Moves the operator's ranks and offsets into the records of the gateways that are known by now.
void transfer_gateway_uci_settings();

/// Lists the modules whose files the node has as installed, so that they come back by themselves.
void guess_previously_used_modules();

/// These two do nothing without the captive-portal module.
void move_wifidog_networks_to_captive_portal();
void auto_enable_qm_free_network();

}  // namespace qm
