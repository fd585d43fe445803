-- The status page's row of OLSRv2 neighbours.
return require("luci.model.quelmar.funcs").page_module { "status_neighbors_olsr2" }
