// The logical networks of the package `network`, and what the platform has made of them.
// Queries never fail: a network that does not exist has nothing.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view NETWORK_LOCAL = "lan";

/// The configuration path of one option of a logical network.
std::string network_option(std::string_view network, std::string_view option);

/// What the platform's network daemon reports of one logical network.
struct NetworkStatus {
  std::string device;
  /// Each as "<address>/<prefix length>".
  Strings ipv4_subnets;
  Strings ipv6_subnets;
};

/// From the answer to `ubus call network.interface.<name> status`.
NetworkStatus parse_network_status(std::string_view answer);

/// Asks once for each network and keeps the answer: see runtime/generation.h.
NetworkStatus get_network_status(std::string_view network);

/// The names of all logical networks but `loopback` and `none`, sorted.
Strings get_all_network_interfaces();

/// The physical devices, with its ports in the place of a bridge; sorted, each once.
Strings get_subdevices_of_interface(std::string_view network);

/// The bridge of a bridge network, else the physical devices.
Strings get_device_of_interface(std::string_view network);

/// The IPv4 addresses, then the IPv6 addresses, each with its prefix length.
Strings get_current_addresses_of_network(std::string_view network);

/// Whether one of the physical devices has a link, and the bridge, if there is one, is not down.
bool is_interface_up(std::string_view network);

}  // namespace qm
