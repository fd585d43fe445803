#include "routing/neighbours.h"

#include <algorithm>
#include <tuple>

#include "routing/route_cache.h"
#include "routing/txtinfo.h"

namespace qm {
namespace {

struct Link {
  /// The first two numbers of the local address as one decimal number, which orders the list.
  double rank;
  std::string local;
  std::string remote;
  /// LQ, NLQ and cost.
  std::string quality;
};

double leading_number(std::string_view address) {
  const auto second_dot = address.find('.', address.find('.') + 1);
  return parse_number(address.substr(0, second_dot)).value_or(0);
}

bool comes_before(const Link& one, const Link& other) {
  return std::tie(one.rank, one.local, one.remote, one.quality) <
         std::tie(other.rank, other.local, other.remote, other.quality);
}

std::vector<Link> get_sorted_links() {
  std::vector<Link> links;
  for (const auto& row : split_lines(request_olsrd_txtinfo("lin"))) {
    const auto fields = split_words(row);
    if (!is_address_row(row) || fields.size() < 6) continue;
    Link link{leading_number(fields[0]), fields[0], fields[1],
              concat({fields[3], " ", fields[4], " ", fields[5]})};
    const auto place = std::upper_bound(links.begin(), links.end(), link, comes_before);
    links.insert(place, std::move(link));
  }
  return links;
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

Strings get_olsr_neighbours() {
  const auto interfaces = get_olsr_interfaces();
  Strings lines;
  Strings neighbours;
  for (const auto& link : get_sorted_links()) {
    const auto devices = describe_devices(interfaces, link.local);
    lines.push_back(concat({link.remote, " ", devices, " ", link.quality}));
    neighbours.push_back(link.remote);
  }
  if (const auto counts = count_routes_by_neighbour(neighbours)) {
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] += " " + decimal((*counts)[i]);
  }
  return lines;
}

}  // namespace qm
