#include "routing/olsr2/neighbours.h"

#include <algorithm>

#include "network/address.h"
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

std::string ask_for_routes() { return ask_olsrd2("olsrv2info route").text; }

/// The next hop of every route.
Strings parse_next_hops(std::string_view routes) {
  Strings hops;
  while (!routes.empty()) hops.emplace_back(nth_word(take_line(routes), 2));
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
  return count_of(parse_next_hops(ask_for_routes()), link_address);
}

std::vector<Olsr2Link> parse_olsr2_links(std::string_view links, std::string_view routes) {
  const auto hops = parse_next_hops(routes);
  std::vector<Olsr2Link> parsed;
  while (!links.empty()) {
    const auto link = take_line(links);
    const auto field = [link](LinkColumn column) { return nth_word(link, column); };
    // olsrd2 gives a link one line for each address family. Only the IPv6 line names the
    // neighbour's IPv6 address; the other names "-" or an IPv4 originator, and is the same
    // neighbour again.
    if (field(OUTGOING_RATE).empty() || !is_ipv6(field(MAIN_ADDRESS))) continue;
    parsed.push_back(
        {std::string(field(MAC)),
         concat({field(MAIN_ADDRESS), " ", field(DEVICE), " ", field(OUTGOING_RATE), " ",
                 field(INCOMING_RATE), " ", decimal(count_of(hops, field(LINK_ADDRESS)))})});
  }
  return parsed;
}

Strings get_olsr2_neighbours() {
  const auto links = ask_olsrd2("nhdpinfo link").text;
  if (links.empty()) return {};
  Strings lines;
  for (const auto& link : parse_olsr2_links(links, ask_for_routes())) {
    // The daemon's fields tell of other nodes, and the list is shown on terminals and pages.
    lines.push_back(
        printable(concat({get_ipv4_of_mac(link.mac).value_or("?"), " ", link.description})));
  }
  return lines;
}

}  // namespace qm
