-- The pages of the gateway tunnel.
return require("luci.model.quelmar.funcs").page_module {
  "action_qm_openvpn", "action_vpn_gateways", "action_vpn_connection_log", "gateway_list",
  "gateway_info", "qm_vpn_status_label", "qm_vpn_status_form", "status_mig_openvpn",
}
