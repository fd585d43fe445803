// olsrd2's links and routes, as its telnet port tells them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm {

/// The answer to the command's words, as it came; empty when olsrd2 is silent.
std::string request_olsrd2_txtinfo(const Strings& command);

/// How many routes have this link address as their next hop.
std::int64_t get_olsr2_route_count_by_neighbour(std::string_view link_address);

struct Olsr2Link {
  std::string mac;
  /// The neighbour's IPv6 address, the device, the outgoing and the incoming rate, and the number
  /// of routes through it.
  std::string description;
};

/// From the answers to "nhdpinfo link" and "olsrv2info route": one for each link whose line names
/// the neighbour's IPv6 address.
std::vector<Olsr2Link> parse_olsr2_links(std::string_view links, std::string_view routes);

/// One line for each link: the neighbour's IPv4 address or "?", and the link's description, with
/// each control character turned into "?".
Strings get_olsr2_neighbours();

}  // namespace qm
