/*
 * Derives a node's addresses and host name from its id and writes them to the configuration.
 * set_quelmar_id works out the whole plan first, where an invalid address fails, and only then
 * starts to store; is_usable_quelmar_id goes through the same plan without storing it. Positions
 * follow the order of get_sorted_quelmar_interfaces, and position 0 is also the main IP.
 */
#include "network/node_id.h"

#include "network/address.h"
#include "network/address_template.h"
#include "network/interfaces.h"
#include "network/zones.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/dict_file.h"
#include "runtime/failure.h"
#include "runtime/library.h"

namespace qm {
namespace {

constexpr std::string_view NODE_ID_OPTION = "qm-core.settings.qm_id";

struct Assignment {
  std::string network;
  std::string address;
};

std::string fill_firmware_template(std::string_view id, int position) {
  return get_qm_ip(id, get_qm_core_default("qm_ipschema"), position);
}

/// Two digits; the lower comes first.
int sort_key(std::string_view network) {
  // A missing device weighs more than the kind of network: "qm_eth0" with a device gets 12,
  // "qm_wifi0" without one gets 21.
  const int base = get_subdevices_of_interface(network).empty() ? 20 : 10;
  if (starts_with(network, "qm_wifi")) return base + 1;
  return starts_with(network, "qm_eth") ? base + 2 : base + 3;
}

/// Only a static network takes a position.
std::vector<Assignment> plan_addresses(std::string_view id) {
  std::vector<Assignment> plan;
  for (const auto& network : get_sorted_quelmar_interfaces()) {
    if (uci_get(network_option(network, "proto")) != "static") continue;
    // The plan's size is the next free position, so a skipped network leaves no gap: if the first
    // network is not static, the second gets position 0.
    plan.push_back({network, get_mesh_address(id, static_cast<int>(plan.size()))});
  }
  return plan;
}

void apply_node_id(std::string_view id) {
  prepare_qm_uci_settings();
  uci_set(NODE_ID_OPTION, id);
  apply_changes({"qm-core"});
}

void apply_host_name(std::string_view id) {
  for (const auto& section : uci_sections("system", "system")) {
    // The id 39.127 gives the host name "AP-39-127".
    uci_set(section.path_of("hostname"), "AP-" + replace_all(id, ".", "-"));
  }
  apply_changes({"system"});
}

}  // namespace

std::string get_node_id() {
  const auto id = uci_find(NODE_ID_OPTION);
  return id ? *id : get_qm_core_default("qm_id_preset");
}

std::string get_mesh_address(std::string_view id, int position) {
  auto address = fill_firmware_template(id, position);
  if (!is_valid_ipv4_address(address)) {
    fail(concat({"The node id '", id, "' yields '", address, "', which is no IPv4 address"}));
  }
  return address;
}

std::string get_main_ip() { return fill_firmware_template(get_node_id(), 0); }

Strings get_sorted_quelmar_interfaces() {
  Strings networks;
  for (const auto& network : get_zone_interfaces(ZONE_MESH)) {
    // As the keys all have two digits, sorting the text sorts by key and then by name. The key is
    // cut off again below.
    networks.push_back(concat({decimal(sort_key(network)), " ", network}));
  }
  networks = sorted_unique(networks);
  for (auto& network : networks) network = std::string(after(network, " "));
  return networks;
}

bool is_usable_quelmar_id(std::string_view id) {
  return succeeds([new_id = normalize_node_id(id)] {
    // Checked apart from the plan, which is empty when no mesh network is static.
    get_mesh_address(new_id, 0);
    plan_addresses(new_id);
  });
}

void set_quelmar_id(std::string_view id) {
  const auto new_id = normalize_node_id(id);
  const auto main_ip = get_mesh_address(new_id, 0);
  const auto plan = plan_addresses(new_id);

  apply_node_id(new_id);
  apply_host_name(new_id);
  const auto netmask = get_qm_core_default("qm_netmask");
  for (const auto& assignment : plan) {
    uci_set_options("network." + assignment.network,
                    {{"ipaddr", assignment.address}, {"netmask", netmask}});
  }
  call_operation("olsr_set_main_ip", {main_ip});
  // Applied once, after the networks and the main IP are set, rather than once for each network.
  apply_changes({"olsrd", "network"});
}

}  // namespace qm
