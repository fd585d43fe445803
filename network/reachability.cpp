/*
 * Finds out whether and by which device this node reaches other hosts, by running `ip`, `ping` and
 * `traceroute` and parsing what they print. look_up_route and parse_route_device do the basic
 * work: get_target_route_interface applies them to a host's addresses, filter_routable_addresses
 * keeps the addresses for which that finds a device, and get_ping_time pings one of those. A
 * lookup without a result gives an empty value.
 */
#include "network/reachability.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

#include "network/address.h"
#include "network/dns.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr Seconds DEFAULT_PING_DURATION{5};
// With one probe for each hop and a wait of one second, twenty silent hops can use this up.
constexpr Seconds TRACEROUTE_TIME_LIMIT{20};

/// The kernel answers some lookups of unreachable IPv6 hosts with such a route over "lo".
bool is_refusal(std::string_view line) {
  // Such a line can still name a device, and without this test parse_route_device would report
  // "lo" as the way to an unreachable host.
  return starts_with(line, "failed_policy") || starts_with(line, "prohibit") ||
         ends_with(line, "error -1") || ends_with(line, "error -13");
}

std::string_view device_of_route(std::string_view line) {
  return nth_word(after(line, " dev "), 1);
}

/// The address as `ip` prints it; nothing for any other text.
std::optional<std::string> canonical_address(std::string_view text) {
  if (!is_ipv4(text) && !is_ipv6(text)) return std::nullopt;
  const int family = is_ipv4(text) ? AF_INET : AF_INET6;
  // Large enough for either family, so one buffer serves both.
  in6_addr address{};
  char canonical[INET6_ADDRSTRLEN];
  // inet_pton accepts no prefix length, so it is cut off first.
  if (::inet_pton(family, std::string(before(text, "/")).c_str(), &address) != 1) {
    return std::nullopt;
  }
  // One spelling for each address, as filter_own_addresses compares texts: "2001:DB8:0:0::1"
  // becomes "2001:db8::1".
  return ::inet_ntop(family, &address, canonical, sizeof canonical);
}

/// The destinations in the answers of `ip route get` that the node delivers to itself. Going over
/// "lo" is not enough: so does the rest of the mesh's IPv6 prefix, of which "lo" holds an address.
Strings parse_local_destinations(std::string_view answers) {
  Strings destinations;
  while (!answers.empty()) {
    const auto line = take_line(answers);
    if (starts_with(line, "local ")) destinations.emplace_back(nth_word(line, 2));
  }
  return destinations;
}

}  // namespace

std::string look_up_route(std::string_view address, std::string_view tos) {
  if (!is_safe_host_argument(address)) return {};
  Strings argv{"ip", "route", "get", std::string(address)};
  // An empty `tos` is left out together with its keyword.
  if (!tos.empty()) append(argv, {"tos", std::string(tos)});
  return query(argv);
}

std::optional<std::string> parse_route_device(std::string_view answer) {
  std::optional<std::string> device;
  while (!answer.empty()) {
    // is_refusal compares the end of the line, so trailing blanks have to go first.
    const auto line = trim_end(take_line(answer));
    // Lines without a device are passed over; if several name one, the last counts.
    if (!is_refusal(line) && !device_of_route(line).empty()) device = device_of_route(line);
  }
  return device;
}

Strings filter_own_addresses(const Strings& hosts) {
  // A malformed address would end the batch, whereas one without a route only fails its own line.
  std::string lookups;
  for (const auto& host : hosts) {
    if (const auto address = canonical_address(host)) {
      lookups += concat({"route get ", *address, "\n"});
    }
  }
  if (lookups.empty()) return {};
  // The lookups go in through standard input as one run of `ip`. It is "-force" that lets the
  // batch go on after a lookup that fails.
  const auto delivered = parse_local_destinations(Command({"ip", "-force", "-batch", "-"})
                                                      .input(lookups)
                                                      .capture_output()
                                                      .discard_errors()
                                                      .read_only()
                                                      .run()
                                                      .output);
  Strings own;
  for (const auto& host : hosts) {
    const auto address = canonical_address(host);
    // The comparison uses the canonical form, but the result keeps the caller's spelling and
    // order.
    if (address && has_item(delivered, *address)) own.push_back(host);
  }
  return own;
}

Strings list_route_destinations(std::string_view family, std::string_view table) {
  Strings destinations;
  const auto routes =
      query({"ip", "-family", std::string(family), "route", "show", "table", std::string(table)});
  // The destination is a route's first word, which is "default" for a default route.
  for (const auto& route : split_lines(routes)) destinations.emplace_back(nth_word(route, 1));
  return destinations;
}

std::optional<std::string> get_target_route_interface(std::string_view host, std::string_view tos) {
  const auto addresses =
      is_ipv4(host) || is_ipv6(host) ? Strings{std::string(host)} : query_dns(host);
  // Goes from the last address to the first and stops at the first one with a device. An address
  // given as such needs no DNS query.
  for (auto address = addresses.rbegin(); address != addresses.rend(); ++address) {
    if (auto device = parse_route_device(look_up_route(*address, tos))) return device;
  }
  return std::nullopt;
}

Strings filter_routable_addresses(const Strings& addresses) {
  Strings routable;
  for (const auto& address : addresses) {
    if (get_target_route_interface(address)) routable.push_back(address);
  }
  return routable;
}

std::optional<std::int64_t> parse_ping_average(std::string_view output) {
  // For "min/avg/max = 1.2/3.6/9.0 ms" the text between the slashes after "=" is "3.6", rounded to
  // 4. Looking for "=" separately also allows for a further "/mdev" in the label. Without a reply
  // there are no times, and so no result.
  const auto times = after(after(output, "min/avg/max"), "=");
  const auto average = parse_number(before(after(times, "/"), "/"));
  if (!average) return std::nullopt;
  return std::llround(*average);
}

std::optional<std::int64_t> get_ping_time(std::string_view target,
                                          std::optional<Seconds> duration) {
  const auto addresses = filter_routable_addresses(query_dns(target));
  if (addresses.empty()) return std::nullopt;
  // A deadline of 0 would mean none.
  const auto deadline = std::max(duration.value_or(DEFAULT_PING_DURATION), Seconds(1));
  // "-q" leaves out the line for each reply, as only the summary is parsed. The last routable
  // address is taken, in keeping with the order in get_target_route_interface.
  return parse_ping_average(
      query({"ping", "-q", "-w", decimal(deadline.count()), addresses.back()}));
}

Strings parse_traceroute(std::string_view output) {
  // The first line is a heading, not a hop.
  take_line(output);
  Strings hops;
  while (!output.empty()) {
    const auto hop = nth_word(take_line(output), 2);
    // Silent hops are dropped, so an item's place in the list is not its hop number.
    if (!hop.empty() && hop != "*" && hop != "???") hops.emplace_back(hop);
  }
  return hops;
}

Strings get_traceroute_hops(std::string_view host) {
  if (!is_safe_host_argument(host)) return {};
  return parse_traceroute(Command({"traceroute", "-n", "-q", "1", "-w", "1", host})
                              .capture_output()
                              .discard_errors()
                              .time_limit(TRACEROUTE_TIME_LIMIT)
                              .read_only()
                              .run()
                              .output);
}

std::string get_traceroute(std::string_view host) { return join(get_traceroute_hops(host), ","); }

}  // namespace qm
