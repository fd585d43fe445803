#include "routing/route_cache.h"

#include <algorithm>
#include <cmath>

#include "network/address.h"
#include "network/reachability.h"
#include "routing/txtinfo.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/pattern.h"

namespace qm {
namespace {

enum Column : std::size_t { DESTINATION = 1, GATEWAY, METRIC, ETX, DEVICE };

/// One column of the cache, sorted, so that many lookups cost little more than one.
class ColumnIndex {
 public:
  ColumnIndex(std::string_view cache, Column column) {
    while (!cache.empty()) {
      const auto route = take_line(cache);
      entries_.push_back({nth_word(route, column), route});
    }
    std::stable_sort(entries_.begin(), entries_.end());
  }

  /// The first route with this value; empty when there is none.
  std::string_view find(std::string_view value) const {
    const auto [first, last] = range_of(value);
    return first == last ? std::string_view() : first->route;
  }

  std::int64_t count(std::string_view value) const {
    const auto [first, last] = range_of(value);
    return last - first;
  }

 private:
  struct Entry {
    std::string_view value;
    std::string_view route;

    bool operator<(const Entry& other) const { return value < other.value; }
  };
  using Position = std::vector<Entry>::const_iterator;

  std::pair<Position, Position> range_of(std::string_view value) const {
    return std::equal_range(entries_.begin(), entries_.end(), Entry{value, {}});
  }

  std::vector<Entry> entries_;
};

void add_distances_beyond_cache(const Strings& hosts, std::vector<Distances>& found) {
  Strings uncached;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (found[i].empty()) uncached.push_back(hosts[i]);
  }
  const auto own_addresses = filter_own_addresses(uncached);
  std::optional<Answer> olsr2_routes;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (!found[i].empty()) continue;
    if (has_item(own_addresses, hosts[i])) {
      found[i].push_back({"0", "0"});
    } else if (is_ipv6(hosts[i])) {
      if (!olsr2_routes) {
        olsr2_routes = call_if_available("request_olsrd2_txtinfo", {"olsrv2info", "route"});
      }
      if (olsr2_routes) found[i] = find_olsr2_distances(olsr2_routes->output, hosts[i]);
    }
  }
}

std::vector<Distances> find_distances(const Strings& hosts) {
  const auto cache = read_file(OLSR_ROUTE_CACHE_FILE);
  if (!cache) return std::vector<Distances>(hosts.size());
  auto found = find_cached_distances(*cache, hosts);
  add_distances_beyond_cache(hosts, found);
  return found;
}

}  // namespace

std::string to_route_cache(std::string_view rows) {
  std::string cache;
  cache.reserve(rows.size());
  while (!rows.empty()) {
    const auto row = take_line(rows);
    if (!is_address_row(row)) continue;
    cache.append(before(row, "/32")).append(after(row, "/32")).push_back('\n');
  }
  return cache;
}

void update_olsr_route_cache() {
  const auto new_file = concat({OLSR_ROUTE_CACHE_FILE, ".new"});
  write_file(new_file, to_route_cache(request_olsrd_txtinfo("rou")));
  rename_file(new_file, OLSR_ROUTE_CACHE_FILE);
}

std::string to_text(const Distance& distance) {
  return concat({distance.hop_count, " ", distance.etx});
}

std::vector<Distances> find_cached_distances(std::string_view cache, const Strings& hosts) {
  std::vector<Distances> found(hosts.size());
  const ColumnIndex destinations(cache, DESTINATION);
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const auto route = destinations.find(hosts[i]);
    const auto etx = nth_word(route, ETX);
    // The last route of an answer that broke off may lack it.
    if (!etx.empty()) found[i].push_back({std::string(nth_word(route, METRIC)), std::string(etx)});
  }
  return found;
}

Distances find_olsr2_distances(std::string_view routes, std::string_view host) {
  Distances distances;
  while (!routes.empty()) {
    const auto route = take_line(routes);
    if (nth_word(route, 1) != host) continue;
    const auto fields = split_words(route);
    const auto cost = fields.size() > 2 ? parse_number(fields[fields.size() - 2]) : std::nullopt;
    if (!cost || !std::isnormal(*cost)) continue;
    distances.push_back({fields.back(), format("%g", 1 / *cost)});
  }
  return distances;
}

Distances get_hop_count_and_etx(std::string_view host) {
  return find_distances({std::string(host)}).front();
}

std::vector<std::optional<Distance>> look_up_distances(const Strings& hosts) {
  std::vector<std::optional<Distance>> last_distances;
  for (auto& distances : find_distances(hosts)) {
    last_distances.emplace_back();
    if (!distances.empty()) last_distances.back() = std::move(distances.back());
  }
  return last_distances;
}

std::optional<std::vector<std::int64_t>> count_routes_by_neighbour(const Strings& neighbours) {
  const auto cache = read_file(OLSR_ROUTE_CACHE_FILE);
  if (!cache) return std::nullopt;
  const ColumnIndex gateways(*cache, GATEWAY);
  std::vector<std::int64_t> counts;
  for (const auto& neighbour : neighbours) counts.push_back(gateways.count(neighbour));
  return counts;
}

std::optional<std::int64_t> get_olsr_route_count_by_neighbour(std::string_view address) {
  const auto counts = count_routes_by_neighbour({std::string(address)});
  if (!counts) return std::nullopt;
  return counts->front();
}

std::optional<std::int64_t> get_olsr_route_count_by_device(std::string_view pattern) {
  const auto cache = read_file(OLSR_ROUTE_CACHE_FILE);
  if (!cache) return std::nullopt;
  const Pattern whole_name(concat({"^(", pattern, ")$"}), Pattern::extended);
  std::int64_t count = 0;
  for (std::string_view rest = *cache; !rest.empty();) {
    if (whole_name.occurs_in(std::string(nth_word(take_line(rest), DEVICE)))) ++count;
  }
  return count;
}

}  // namespace qm
