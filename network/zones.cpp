#include "network/zones.h"

#include "network/interfaces.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/log.h"

namespace qm {
namespace {

Strings zone_names() {
  Strings names;
  for (const auto& zone : find_all_uci_sections("firewall", "zone")) {
    names.push_back(zone.get("name"));
  }
  return names;
}

void delete_sections(const char* type, const UciSetting& condition) {
  // An anonymous section keeps its internal name until the commit, whatever is deleted before it.
  for (const auto& section : uci_sections("firewall", type, {condition})) uci_delete(section.path);
}

Strings get_masqueraded_subnets() {
  Strings subnets;
  for (const auto zone : {ZONE_LOCAL, ZONE_WAN}) {
    for (const auto& network : get_zone_interfaces(zone)) {
      append(subnets, get_current_addresses_of_network(network));
    }
  }
  return sorted_unique(subnets);
}

}  // namespace

std::optional<UciSection> find_zone(std::string_view zone) {
  return find_first_uci_section("firewall", "zone", {{"name", std::string(zone)}});
}

Strings get_zone_interfaces(std::string_view zone) {
  const auto section = find_zone(zone);
  if (!section) return {};
  auto networks = section->list("network");
  if (networks.empty() && section->list("device").empty()) networks.emplace_back(zone);
  return networks;
}

Strings get_zone_raw_devices(std::string_view zone) {
  if (const auto section = find_zone(zone)) return section->list("device");
  msg_debug(concat({"Failed to retrieve raw devices of non-existing zone '", zone, "'"}));
  return {};
}

bool is_interface_in_zone(std::string_view network, std::string_view zone) {
  return has_item(get_zone_interfaces(zone), network);
}

bool is_device_in_zone(std::string_view device, std::string_view zone) {
  for (const auto& network : get_zone_interfaces(zone)) {
    if (has_item(get_subdevices_of_interface(network), device)) return true;
  }
  return false;
}

std::string get_zone_of_interface(std::string_view network) {
  for (const auto& zone : zone_names()) {
    if (is_interface_in_zone(network, zone)) return zone;
  }
  return {};
}

std::optional<std::string> get_zone_of_device(std::string_view device) {
  for (const auto& zone : zone_names()) {
    for (const auto& network : get_zone_interfaces(zone)) {
      if (has_item(get_device_of_interface(network), device) ||
          has_item(get_subdevices_of_interface(network), device)) {
        return zone;
      }
    }
  }
  return std::nullopt;
}

void add_zone_forward(std::string_view source, std::string_view destination) {
  create_uci_section_if_missing("firewall", "forwarding",
                                {{"src", std::string(source)}, {"dest", std::string(destination)}});
}

void add_interface_to_zone(std::string_view zone, std::string_view network) {
  if (const auto section = find_zone(zone)) {
    uci_add_list(section->path_of("network"), network);
  } else {
    msg_debug(
        concat({"Failed to add interface '", network, "' to non-existing zone '", zone, "'"}));
  }
}

bool del_interface_from_zone(std::string_view zone, std::string_view network) {
  const auto section = find_zone(zone);
  if (section) {
    uci_delete_list(section->path_of("network"), network);
  } else {
    msg_debug(
        concat({"Failed to remove interface '", network, "' from non-existing zone '", zone, "'"}));
  }
  return section.has_value();
}

void delete_firewall_zone(std::string_view zone) {
  if (const auto section = find_zone(zone)) uci_delete(section->path);
  for (const char* type : {"forwarding", "redirect", "rule"}) {
    for (const char* option : {"src", "dest"}) delete_sections(type, {option, std::string(zone)});
  }
}

void update_quelmar_zone_masquerading() {
  const auto zone = find_zone(ZONE_MESH);
  if (!zone) return msg_info(concat({"failed to find quelmar mesh zone (", ZONE_MESH, ")"}));
  const auto subnets = get_masqueraded_subnets();
  uci_delete(zone->path_of("masq_src"));
  uci_replace_list(zone->path_of("masq_src"), subnets);
  // Without any source the firewall would masquerade all that the node relays for the mesh. Replies
  // often come back by another path, which connection tracking takes for invalid.
  uci_set_options(zone->path, {{"masq", subnets.empty() ? "0" : "1"}, {"masq_allow_invalid", "1"}});
  apply_changes({"firewall"});
}

}  // namespace qm
