#include "routing/olsr2/operations.h"

#include <cstdlib>

#include "routing/olsr2/daemon_state.h"
#include "routing/olsr2/interface_sync.h"
#include "routing/olsr2/main_address.h"
#include "routing/olsr2/name_map.h"
#include "routing/olsr2/neighbours.h"
#include "runtime/failure.h"
#include "site.h"

namespace qm {
namespace {

/// From a decimal or a hexadecimal number; an empty text means the usual mask.
std::uint64_t to_mask(const std::string& text) {
  if (text.empty()) return UNIVERSAL_LOCAL_BIT;
  char* end = nullptr;
  const auto mask = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0') fail(concat({"'", text, "' is not a bit mask"}));
  return mask;
}

Strings shorten_each_line(Text text) {
  auto lines = split_lines(text);
  for (auto& line : lines) line = shorten_ipv6_address(line);
  return lines;
}

void register_main_address(Registry& registry) {
  registry.add_constant("IP6_PREFIX_PERM", site::IP6_PREFIX_PERM);
  registry.add_constant("IP6_PREFIX_LENGTH", IP6_PREFIX_LENGTH);
  registry.add_constant("NETWORK_LOOPBACK", NETWORK_LOOPBACK);
  registry.add("get_mac_address", get_mac_address);
  registry.add(
      "convert_mac_to_eui64_address",
      [](Text prefix, Text mac, const std::string& mask) {
        return convert_mac_to_eui64_address(prefix, mac, to_mask(mask));
      },
      last_optional);
  registry.add("shorten_ipv6_address", shorten_each_line, from_input);
  registry.add("get_main_ipv6_address", get_main_ipv6_address);
  registry.add("configure_ipv6_address", configure_ipv6_address);
}

void register_olsrd2(Registry& registry) {
  registry.add_constant("ROUTING_TABLE_MESH_OLSR2", ROUTING_TABLE_MESH_OLSR2);
  registry.add_constant("OLSR2_POLICY_DEFAULT_PRIORITY", OLSR2_POLICY_DEFAULT_PRIORITY);
  registry.add_constant("OLSR2_DOMAIN", OLSR2_DOMAIN);
  registry.add_constant("OLSR2_UPDATE_LOCK_FILE", OLSR2_UPDATE_LOCK_FILE);
  registry.add("olsr2_sync_routing_tables", olsr2_sync_routing_tables);
  registry.add("init_policy_routing_ipv6", init_policy_routing_ipv6);
  registry.add("update_olsr2_interfaces", update_olsr2_interfaces);
  registry.add("update_olsr2_daemon_state", update_olsr2_daemon_state);
  registry.add_program("qm-olsr2", set_up_olsr2);
  registry.add_program("520-qm-olsr2", run_olsr2_hook);
  registry.add_program("olsrd2_check", watch_olsrd2);
}

void register_olsr2_queries(Registry& registry) {
  registry.add_constant("IPV6_NAME_MAP", IPV6_NAME_MAP);
  registry.add("request_olsrd2_txtinfo", request_olsrd2_txtinfo, verbatim);
  registry.add("get_olsr2_neighbours", get_olsr2_neighbours);
  registry.add("get_olsr2_route_count_by_neighbour", get_olsr2_route_count_by_neighbour);
  registry.add("update_ipv6_name_map_if_outdated", update_ipv6_name_map_if_outdated);
  registry.add(
      "replace_ipv6_addresses_with_names",
      [](std::optional<Text> marker, std::string text) {
        return replace_ipv6_addresses_with_names(marker.value_or(""), std::move(text));
      },
      from_input | verbatim);
  registry.add("debug_ping_all_olsr2_hosts", debug_ping_all_olsr2_hosts);
}

}  // namespace

void register_olsr2(Registry& registry) {
  register_main_address(registry);
  register_olsrd2(registry);
  register_olsr2_queries(registry);
}

}  // namespace qm
