#include "routing/operations.h"

#include "routing/interface_sync.h"
#include "routing/neighbours.h"
#include "routing/olsrd_config.h"
#include "routing/policy_rules.h"
#include "routing/route_cache.h"
#include "routing/routing_tables.h"
#include "routing/txtinfo.h"
#include "routing/watchdog.h"

namespace qm {
namespace {

void register_policy_routing(Registry& registry) {
  registry.add_constant("RT_FILE", RT_FILE);
  registry.add_constant("RT_START_ID", RT_START_ID);
  registry.add_constant("ROUTING_TABLE_MESH", ROUTING_TABLE_MESH);
  registry.add_constant("ROUTING_TABLE_MESH_DEFAULT", ROUTING_TABLE_MESH_DEFAULT);
  registry.add_constant("ROUTING_TABLE_QM_UPLINK", ROUTING_TABLE_QM_UPLINK);
  registry.add_constant("OLSR_POLICY_DEFAULT_PRIORITY", OLSR_POLICY_DEFAULT_PRIORITY);
  registry.add("get_routing_table_id", get_routing_table_id);
  registry.add("add_routing_table", add_routing_table);
  registry.add("initialize_olsrd_policy_routing", initialize_olsrd_policy_routing);
  registry.add("delete_policy_rule", delete_policy_rule);
  registry.add("add_zone_policy_rules_by_iif", add_zone_policy_rules_by_iif);
  registry.add("add_network_policy_rule_by_destination", add_network_policy_rule_by_destination);
}

void register_olsrd(Registry& registry) {
  registry.add_constant("OLSR_HTTP_PORT", OLSR_HTTP_PORT);
  registry.add_constant("OLSR_NAMESERVICE_SERVICE_TRIGGER", OLSR_NAMESERVICE_SERVICE_TRIGGER);
  registry.add_constant("OLSR_UPDATE_LOCK_FILE", OLSR_UPDATE_LOCK_FILE);
  registry.add("get_and_enable_olsrd_library_uci_prefix", get_and_enable_olsrd_library_uci_prefix,
               or_false);
  registry.add("disable_missing_olsr_modules", disable_missing_olsr_modules);
  registry.add("olsr_set_main_ip", olsr_set_main_ip);
  registry.add("olsr_sync_routing_tables", olsr_sync_routing_tables);
  registry.add("update_olsr_interfaces", update_olsr_interfaces);
  registry.add("update_mesh_interfaces", update_mesh_interfaces);
  registry.add_program("qm-olsr-setup", set_up_olsrd);
  registry.add_program("500-qm-olsr", run_olsr_hook);
  registry.add_tool("olsrd_check", watch_olsrd, "%");
}

void register_route_queries(Registry& registry) {
  registry.add_constant("OLSR_ROUTE_CACHE_FILE", OLSR_ROUTE_CACHE_FILE);
  registry.add("request_olsrd_txtinfo", request_olsrd_txtinfo, verbatim);
  registry.add("update_olsr_route_cache", update_olsr_route_cache);
  registry.add("get_hop_count_and_etx", get_hop_count_and_etx);
  registry.add("get_olsr_route_count_by_neighbour", get_olsr_route_count_by_neighbour);
  registry.add("get_olsr_route_count_by_device", get_olsr_route_count_by_device);
  registry.add("get_olsr_neighbours", get_olsr_neighbours);
}

}  // namespace

void register_routing(Registry& registry) {
  register_policy_routing(registry);
  register_olsrd(registry);
  register_route_queries(registry);
}

}  // namespace qm
