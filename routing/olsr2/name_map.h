// Names for the mesh's IPv6 addresses, from the network's node directory, for the operator's eyes.
#pragma once

#include <string>
#include <string_view>

namespace qm {

constexpr std::string_view IPV6_NAME_MAP = "/var/run/qm-ipv6-name.map";

/// Fetches the map when it is missing or older than six hours. A failure keeps the old one.
void update_ipv6_name_map_if_outdated();

/// Replaces every known address that stands as a word of its own; with a marker, every one that
/// follows the marker.
std::string replace_ipv6_addresses_with_names(std::string_view marker, std::string text);

/// Pings every destination of olsrd2's table, and prints each result as it comes.
void debug_ping_all_olsr2_hosts();

}  // namespace qm
