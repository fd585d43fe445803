// The routing daemons' answers, and a traceroute's. An input stands for all of them at once.
#include "network/reachability.h"
#include "routing/neighbours.h"
#include "routing/olsr2/neighbours.h"
#include "routing/route_cache.h"
#include "routing/txtinfo.h"
#include "tests/fuzz/target.h"

namespace qm {
namespace {

constexpr std::size_t MOST_HOSTS = 8;

/// Whoever reads the line counts its words.
bool has_words(std::string_view line, std::size_t count) {
  return split_words(line).size() == count && !contains(line, "\n");
}

/// The line may stand on a terminal: it neither moves the cursor nor begins another row.
bool is_printable(std::string_view line) {
  for (auto at = line.find('\xc2'); at != std::string_view::npos; at = line.find('\xc2', at + 1)) {
    const auto next = static_cast<unsigned char>(at + 1 < line.size() ? line[at + 1] : 0);
    if (next >= 0x80 && next <= 0x9f) return false;
  }
  return !has_control_characters(line);
}

Strings first_destinations(std::string_view routes) {
  Strings hosts;
  while (!routes.empty() && hosts.size() < MOST_HOSTS) {
    hosts.emplace_back(nth_word(take_line(routes), 1));
  }
  return hosts;
}

/// A host gets the distance of its own first route, never that of another.
void check_route_cache(const std::string& cache) {
  const auto routes = split_lines(cache);
  for (const auto& route : routes) REQUIRE(is_address_row(route));
  const auto hosts = first_destinations(cache);
  const auto distances = find_cached_distances(cache, hosts);
  REQUIRE(distances.size() == hosts.size());
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const auto fields = split_words(*std::find_if(
        routes.begin(), routes.end(), [&](auto& route) { return nth_word(route, 1) == hosts[i]; }));
    REQUIRE(distances[i].size() == (fields.size() < 4 ? 0 : 1));
    for (const auto& distance : distances[i]) {
      REQUIRE(distance.hop_count == fields[2] && distance.etx == fields[3]);
    }
  }
}

void check_olsrd(std::string_view answer) {
  const auto rows = txtinfo_rows(answer);
  check_route_cache(to_route_cache(rows));
  for (const auto& line : describe_olsr_links(rows, parse_olsr_interfaces(rows))) {
    REQUIRE(has_words(line, 5) && is_printable(line));
  }
}

void check_olsrd2(std::string_view answer) {
  for (const auto& host : first_destinations(answer)) {
    for (const auto& distance : find_olsr2_distances(answer, host)) {
      // Services are sorted by it.
      REQUIRE(has_words(to_text(distance), 2) && parse_number(distance.etx));
    }
  }
  for (const auto& link : parse_olsr2_links(answer, answer)) {
    REQUIRE(has_words(link.mac, 1) && has_words(link.description, 5));
  }
}

/// The hops are stored as one line, and `traceroute-qmx` shows each in its column.
void check_traceroute(std::string_view output) {
  for (const auto& hop : parse_traceroute(output)) {
    REQUIRE(has_words(hop, 1) && is_printable(printable(hop)));
  }
}

}  // namespace

void fuzz(std::string_view input) {
  check_olsrd(input);
  check_olsrd2(input);
  check_traceroute(input);
}

}  // namespace qm
