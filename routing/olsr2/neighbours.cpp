#include "routing/olsr2/neighbours.h"

#include <algorithm>

#include "network/devices.h"
#include "routing/daemon_client.h"

namespace qm {
namespace {

enum LinkColumn : std::size_t {
  DEVICE = 1,
  LINK_ADDRESS = 2,
  MAC = 10,
  MAIN_ADDRESS = 14,
  INCOMING_RATE = 18,
  OUTGOING_RATE = 20,
};

/// The next hop of every route.
Strings get_next_hops() {
  Strings hops;
  for (const auto& route : split_lines(ask_olsrd2("olsrv2info route").text)) {
    hops.emplace_back(nth_word(route, 2));
  }
  return hops;
}

std::int64_t count_of(const Strings& hops, std::string_view link_address) {
  return std::count(hops.begin(), hops.end(), link_address);
}

}  // namespace

std::string request_olsrd2_txtinfo(const Strings& command) {
  return ask_olsrd2(join(command, " ")).text;
}

std::int64_t get_olsr2_route_count_by_neighbour(std::string_view link_address) {
  return count_of(get_next_hops(), link_address);
}

Strings get_olsr2_neighbours() {
  const auto links = split_lines(ask_olsrd2("nhdpinfo link").text);
  if (links.empty()) return {};
  const auto hops = get_next_hops();
  Strings lines;
  for (const auto& link : links) {
    const auto field = [&link](LinkColumn column) { return nth_word(link, column); };
    if (field(OUTGOING_RATE).empty()) continue;
    lines.push_back(
        concat({get_ipv4_of_mac(field(MAC)).value_or("?"), " ", field(MAIN_ADDRESS), " ",
                field(DEVICE), " ", field(OUTGOING_RATE), " ", field(INCOMING_RATE), " ",
                decimal(count_of(hops, field(LINK_ADDRESS)))}));
  }
  return lines;
}

}  // namespace qm
