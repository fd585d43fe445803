#include "routing/olsr2/interface_sync.h"

#include "network/zones.h"
#include "routing/interface_sync.h"
#include "routing/olsr2/daemon_state.h"
#include "routing/olsr2/main_address.h"
#include "routing/policy_rules.h"
#include "routing/routing_tables.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"

namespace qm {
namespace {

/// Excludes all of IPv4, which is olsrd's, and the loopback address. An operator's own list stays.
void restrict_to_ipv6(const std::string& list) {
  if (!uci_get_list(list).empty()) return;
  uci_replace_list(list, {"-0.0.0.0/0", "-::1/128", "default_accept"});
}

/// Deletes all but the first, and returns the path of that one.
std::string keep_one_interface_section() {
  const auto sections = find_all_uci_sections("olsrd2", "interface");
  // Another sync may be adding the section at this moment.
  if (sections.empty()) return find_or_add_uci_section("olsrd2", "interface");
  for (std::size_t i = 1; i < sections.size(); ++i) uci_delete(sections[i].path);
  return sections.front().path;
}

void stage_olsrd2_interfaces(const Strings& wanted) {
  const auto section = keep_one_interface_section();
  // olsrd2 knows its interfaces by `name` alone.
  uci_set_options(section, {{"ifname", ""}, {"ignore", ""}});
  restrict_to_ipv6(section + ".bindto");

  const auto name_list = section + ".name";
  Strings names;
  for (const auto& name : uci_get_list(name_list)) {
    if (has_item(wanted, name)) names.push_back(name);
  }
  append(names, wanted);
  uci_replace_list(name_list, names);
}

}  // namespace

void olsr2_sync_routing_tables() {
  const auto domain =
      find_or_add_uci_section("olsrd2", "domain", {{"name", std::string(OLSR2_DOMAIN)}});
  const auto option = domain + ".table";
  const auto id = add_routing_table(ROUTING_TABLE_MESH_OLSR2);
  if (uci_get(option) == id) return;
  uci_set(option, id);
  apply_changes({"olsrd2"});
}

void init_policy_routing_ipv6() {
  olsr2_sync_routing_tables();
  const PolicyScheme scheme{"inet6",
                            OLSR2_POLICY_DEFAULT_PRIORITY,
                            {std::string(ROUTING_TABLE_MESH_OLSR2)},
                            {"main"},
                            NETWORK_LOOPBACK};
  is_olsr2_active() ? rebuild_policy_rules(scheme) : reduce_policy_rules(scheme);
}

void update_olsr2_interfaces() {
  Strings wanted{std::string(NETWORK_LOOPBACK)};
  append(wanted, get_zone_interfaces(ZONE_MESH));
  stage_olsrd2_interfaces(wanted);
  restrict_to_ipv6(find_or_add_uci_section("olsrd2", "olsrv2") + ".originator");
  with_sync_lock(OLSR2_UPDATE_LOCK_FILE, [] {
    init_policy_routing_ipv6();
    apply_changes({"olsrd2"});
  });
}

void set_up_olsr2() {
  configure_ipv6_address();
  update_olsr2_interfaces();
}

void run_olsr2_hook(std::string_view package) {
  if (shapes_mesh_zone(package)) {
    update_olsr2_interfaces();
  } else if (package == "olsrd2") {
    if (is_olsr2_active()) update_olsr2_daemon_state();
  } else if (package == OLSR2_MODULE) {
    update_olsr2_interfaces();
    update_olsr2_daemon_state();
  }
}

}  // namespace qm
