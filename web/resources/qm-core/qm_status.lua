-- The public status page and its fragments.
return require("luci.model.quelmar.funcs").page_module {
  "status_overview", "status_network", "status_neighbors", "status_modules", "status_issues",
  "status_firmware_update_info",
}
