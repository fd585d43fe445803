#include "routing/policy_rules.h"

#include "network/address.h"
#include "network/interfaces.h"
#include "network/zones.h"
#include "routing/olsrd_config.h"
#include "routing/routing_tables.h"
#include "runtime/library.h"
#include "runtime/process.h"

namespace qm {
namespace {

/// The rules of one priority: one for each value of the selector, or without a selector just one.
struct PolicyRow {
  std::string_view table;
  std::string_view selector = {};
  Strings values = {};
};
using PolicyRows = std::vector<PolicyRow>;

/// What the rules depend on.
struct NodeLayout {
  /// Nothing when no module brings a free zone.
  std::optional<Strings> free_devices;
  Strings mesh_devices;
  Strings other_subnets;
};

Strings rule_command(std::string_view family, std::string_view action, const Strings& words) {
  Strings argv{"ip", "-family", std::string(family), "rule", std::string(action)};
  append(argv, words);
  return argv;
}

/// A device may have vanished, or the kernel may refuse an address: the other rules still count.
void add_selective_rules(std::string_view family, std::string_view selector, const Strings& values,
                         const Strings& rule_words) {
  for (const auto& value : values) {
    auto argv = rule_command(family, "add", {std::string(selector), value});
    append(argv, rule_words);
    Command(std::move(argv)).read_only().run();
  }
}

Strings get_zone_devices(std::string_view zone) {
  Strings devices;
  for (const auto& network : get_zone_interfaces(zone)) {
    append(devices, get_device_of_interface(network));
    append(devices, get_subdevices_of_interface(network));
  }
  return sorted_unique(std::move(devices));
}

Strings get_subnets(std::string_view family, std::string_view network) {
  const auto is_foreign = family == "inet6" ? is_ipv4 : is_ipv6;
  Strings subnets;
  for (const auto& address : get_current_addresses_of_network(network)) {
    if (!is_foreign(address)) subnets.push_back(address);
  }
  return subnets;
}

NodeLayout survey_node(const PolicyScheme& scheme) {
  NodeLayout layout;
  const auto free_zone = find_constant("ZONE_FREE").value_or("");
  if (!free_zone.empty()) layout.free_devices = get_zone_devices(free_zone);
  layout.mesh_devices = get_zone_devices(ZONE_MESH);
  for (const auto& network : get_all_network_interfaces()) {
    if (network == scheme.mesh_owned_network || is_interface_in_zone(network, ZONE_MESH)) continue;
    append(layout.other_subnets, get_subnets(scheme.family, network));
  }
  return layout;
}

void add_general_rows(PolicyRows& rows, const Strings& tables) {
  for (const auto& table : tables) rows.push_back({table});
}

PolicyRows plan_rules(const PolicyScheme& scheme, const NodeLayout& layout) {
  PolicyRows rows;
  if (layout.free_devices) rows.push_back({ROUTING_TABLE_QM_UPLINK, "iif", *layout.free_devices});
  for (const auto& table : scheme.mesh_tables) rows.push_back({table, "iif", layout.mesh_devices});
  rows.push_back({"main", "to", layout.other_subnets});
  add_general_rows(rows, scheme.mesh_tables);
  add_general_rows(rows, scheme.standard_tables);
  rows.push_back({ROUTING_TABLE_QM_UPLINK});
  return rows;
}

/// The rows are worked out beforehand, to keep short the time in which the kernel lacks rules.
void replace_rules(const PolicyScheme& scheme, const PolicyRows& rows) {
  add_routing_table(ROUTING_TABLE_QM_UPLINK);
  auto tables = scheme.mesh_tables;
  tables.emplace_back(ROUTING_TABLE_QM_UPLINK);
  append(tables, scheme.standard_tables);
  for (const auto& table : tables) delete_policy_rule(scheme.family, {"table", table});

  int priority = scheme.first_priority;
  for (const auto& row : rows) {
    const Strings rule_words{"table", std::string(row.table), "prio", decimal(priority++)};
    if (row.selector.empty()) {
      Command(rule_command(scheme.family, "add", rule_words)).read_only().check();
    } else {
      add_selective_rules(scheme.family, row.selector, row.values, rule_words);
    }
  }
}

}  // namespace

void rebuild_policy_rules(const PolicyScheme& scheme) {
  replace_rules(scheme, plan_rules(scheme, survey_node(scheme)));
}

void reduce_policy_rules(const PolicyScheme& scheme) {
  PolicyRows rows;
  add_general_rows(rows, scheme.standard_tables);
  replace_rules(scheme, rows);
}

void initialize_olsrd_policy_routing() {
  olsr_sync_routing_tables();
  rebuild_policy_rules({"inet",
                        OLSR_POLICY_DEFAULT_PRIORITY,
                        {std::string(ROUTING_TABLE_MESH), std::string(ROUTING_TABLE_MESH_DEFAULT)},
                        {"main", "default"},
                        {}});
}

void delete_policy_rule(std::string_view family, const Strings& selector) {
  const auto argv = rule_command(family, "del", selector);
  while (Command(argv).discard_output().discard_errors().read_only().run().ok()) continue;
}

void add_zone_policy_rules_by_iif(std::string_view family, std::string_view zone,
                                  const Strings& rule_words) {
  add_selective_rules(family, "iif", get_zone_devices(zone), rule_words);
}

void add_network_policy_rule_by_destination(std::string_view family, std::string_view network,
                                            const Strings& rule_words) {
  add_selective_rules(family, "to", get_subnets(family, network), rule_words);
}

}  // namespace qm
