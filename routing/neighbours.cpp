#include "routing/neighbours.h"

#include "routing/route_cache.h"

namespace qm {
namespace {

/// Each as "<local address> <remote address> <LQ> <NLQ> <cost>".
Strings parse_sorted_links(std::string_view rows) {
  Strings links;
  for (const auto& row : split_lines(rows)) {
    const auto fields = split_words(row);
    if (!is_address_row(row) || fields.size() < 6) continue;
    links.push_back(join({fields[0], fields[1], fields[3], fields[4], fields[5]}, " "));
  }
  return sorted_numerically(std::move(links));
}

/// Several devices, such as tunnels, may share one address.
std::string describe_devices(const std::vector<OlsrInterface>& interfaces,
                             std::string_view address) {
  Strings devices;
  for (const auto& interface : interfaces) {
    if (interface.address == address) devices.push_back(interface.device);
  }
  return devices.empty() ? "unknown" : join(devices, "/");
}

}  // namespace

Strings describe_olsr_links(std::string_view rows, const std::vector<OlsrInterface>& interfaces) {
  Strings lines;
  for (const auto& link : parse_sorted_links(rows)) {
    std::string_view rest = link;
    const auto local = take_word(rest);
    const auto remote = take_word(rest);
    // The daemon's fields tell of other nodes, and the list is shown on terminals and pages.
    lines.push_back(
        printable(concat({remote, " ", describe_devices(interfaces, local), " ", trim(rest)})));
  }
  return lines;
}

Strings get_olsr_neighbours() {
  const auto interfaces = get_olsr_interfaces();
  auto lines = describe_olsr_links(request_olsrd_txtinfo("lin"), interfaces);
  Strings neighbours;
  for (const auto& line : lines) neighbours.emplace_back(nth_word(line, 1));
  if (const auto counts = count_routes_by_neighbour(neighbours)) {
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] += " " + decimal((*counts)[i]);
  }
  return lines;
}

}  // namespace qm
