-- The pages of the menu "Basis".
return require("luci.model.quelmar.funcs").page_module {
  "action_network", "action_wifi_device", "action_modules", "action_settings", "action_portmapping",
  "action_report", "get_report_timestamp",
}
