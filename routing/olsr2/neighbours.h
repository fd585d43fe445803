// olsrd2's links and routes, as its telnet port tells them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The answer to the command's words, as it came; empty when olsrd2 is silent.
std::string request_olsrd2_txtinfo(const Strings& command);

/// How many routes have this link address as their next hop.
std::int64_t get_olsr2_route_count_by_neighbour(std::string_view link_address);

/// One line for each link: the neighbour's IPv4 address or "?", its IPv6 address, the device, the
/// outgoing and the incoming rate, and the number of routes through it.
Strings get_olsr2_neighbours();

}  // namespace qm
