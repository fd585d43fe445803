/*
 * Answers questions about logical networks by joining two sources: the configuration, read through
 * uci, and the live status that ubus reports. Status answers are kept in one static list, which
 * get_network_status fills and which empties itself when the generation changes. The device
 * lookups build on that status, add the configured devices and then put a bridge's ports in its
 * place.
 */
#include "network/interfaces.h"

#include <algorithm>
#include <vector>

#include "network/devices.h"
#include "network/json.h"
#include "runtime/config_store.h"
#include "runtime/generation.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr std::string_view NO_DEVICE = "none";

struct KeptStatus {
  std::string network;
  NetworkStatus status;
};

std::vector<KeptStatus>& kept_statuses() {
  static std::vector<KeptStatus> statuses;
  static unsigned generation = 0;
  // Checked at each access, so no caller has to clear the list and an answer from an earlier
  // generation is not handed out.
  if (generation != current_generation()) statuses.clear();
  generation = current_generation();
  return statuses;
}

void add_subnet(Strings& subnets, const Json& entry) {
  // An entry without an address adds nothing, so a missing "local-address" does not leave a lone
  // "/" in the list.
  const auto address = entry["address"].text();
  if (!address.empty()) subnets.push_back(concat({address, "/", entry["mask"].text()}));
}

std::optional<std::string> bridge_of(std::string_view network) {
  if (uci_get(network_option(network, "type")) != "bridge") return std::nullopt;
  return concat({"br-", network});
}

}  // namespace

std::string network_option(std::string_view network, std::string_view option) {
  return concat({"network.", network, ".", option});
}

NetworkStatus parse_network_status(std::string_view answer) {
  const auto json = Json::parse(answer);
  NetworkStatus status;
  status.device = json["device"].text();
  for (const auto& entry : json["ipv4-address"].items()) add_subnet(status.ipv4_subnets, entry);
  for (const auto& entry : json["ipv6-address"].items()) add_subnet(status.ipv6_subnets, entry);
  // The node's own address inside an assigned prefix stands in a nested object, not in
  // "ipv6-address".
  for (const auto& entry : json["ipv6-prefix-assignment"].items()) {
    add_subnet(status.ipv6_subnets, entry["local-address"]);
  }
  return status;
}

NetworkStatus get_network_status(std::string_view network) {
  for (const auto& kept : kept_statuses()) {
    if (kept.network == network) return kept.status;
  }
  auto status = parse_network_status(
      query({"ubus", "call", concat({"network.interface.", network}), "status"}));
  kept_statuses().push_back({std::string(network), status});
  return status;
}

Strings get_all_network_interfaces() {
  Strings names;
  for (const auto& section : uci_sections("network", "interface")) {
    if (!is_in_list(section.name, "loopback none")) names.push_back(section.name);
  }
  return sorted_unique(names);
}

Strings get_subdevices_of_interface(std::string_view network) {
  // Both the reported device and the configured ones are taken, so a network that is not up still
  // has its devices. An alias such as "eth0:1" counts as "eth0".
  Strings names{get_network_status(network).device};
  for (const auto& word : uci_get_list(network_option(network, "ifname"))) {
    names.emplace_back(before(word, ":"));
  }
  Strings devices;
  for (const auto& name : names) {
    if (name.empty() || name == NO_DEVICE) continue;
    // A name without bridge ports stands for itself.
    append(devices, get_bridge_ports(name).value_or(Strings{name}));
  }
  return sorted_unique(devices);
}

Strings get_device_of_interface(std::string_view network) {
  if (const auto bridge = bridge_of(network)) return {*bridge};
  return get_subdevices_of_interface(network);
}

Strings get_current_addresses_of_network(std::string_view network) {
  auto status = get_network_status(network);
  // The status is a copy, so appending to it leaves the kept answer as it was.
  append(status.ipv4_subnets, status.ipv6_subnets);
  return status.ipv4_subnets;
}

bool is_interface_up(std::string_view network) {
  const auto devices = list_devices();
  if (const auto name = bridge_of(network)) {
    const auto* bridge = find_device(devices, *name);
    // An absent bridge counts as down. Passing this test is not enough: a port must still be "UP"
    // below.
    if (bridge == nullptr || bridge->state == "DOWN") return false;
  }
  const auto names = get_subdevices_of_interface(network);
  return std::any_of(devices.begin(), devices.end(), [&](const Device& device) {
    return device.state == "UP" && has_item(names, device.name);
  });
}

}  // namespace qm
