// The copy of olsrd's routes that all lookups read, because many clients at once make olsrd hang.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view OLSR_ROUTE_CACHE_FILE = "/tmp/olsr_routes.cache";

/// The cache for the rows of the answer to "rou". Host routes carry the bare address, by which
/// services name their hosts.
std::string to_route_cache(std::string_view rows);

/// Replaces the cache; it is empty while olsrd does not answer.
void update_olsr_route_cache();

/// How far away a host is, in the daemon's own digits.
struct Distance {
  std::string hop_count;
  std::string etx;
};
using Distances = std::vector<Distance>;

/// "<hop count> <ETX>".
std::string to_text(const Distance& distance);

/// For each host, the distance of its first route in the cache's text, if it has one.
std::vector<Distances> find_cached_distances(std::string_view cache, const Strings& hosts);

/// A route of olsrd2 ends in its cost, whose reciprocal serves as ETX, and its hop count.
Distances find_olsr2_distances(std::string_view routes, std::string_view host);

/// What the cache knows of the host, else zero for an address of this node, else each of olsrd2's
/// routes to it. Nothing as long as there is no cache.
Distances get_hop_count_and_etx(std::string_view host);

/// For each host, the last item of its `get_hop_count_and_etx`. However many hosts there are, this
/// reads the cache once, starts one process at most and asks olsrd2 once at most.
std::vector<std::optional<Distance>> look_up_distances(const Strings& hosts);

/// For each neighbour, how many cached routes lead through it. Nothing without a cache.
std::optional<std::vector<std::int64_t>> count_routes_by_neighbour(const Strings& neighbours);
std::optional<std::int64_t> get_olsr_route_count_by_neighbour(std::string_view address);

/// The extended regular expression must match the whole name. Nothing without a cache.
std::optional<std::int64_t> get_olsr_route_count_by_device(std::string_view pattern);

}  // namespace qm
