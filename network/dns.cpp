#include "network/dns.h"

#include "network/address.h"
#include "runtime/process.h"
#include "site.h"

namespace qm {
namespace {

/// What stands before the first name describes the server that answered.
Strings address_lines(std::string_view answer) {
  Strings lines;
  bool named = false;
  while (!answer.empty()) {
    const auto line = take_line(answer);
    named = named || starts_with(line, "Name:");
    // Builds of the tool differ: "Address 1: <address> [<name>]" or "Address: <address>".
    if (named && starts_with(line, "Address")) lines.emplace_back(after(line, ":"));
  }
  return lines;
}

std::string ask_resolver(std::string_view host) {
  return is_safe_host_argument(host) ? query({"nslookup", std::string(host)}) : "";
}

}  // namespace

Strings parse_resolved_addresses(std::string_view answer) {
  Strings addresses;
  for (const auto& line : address_lines(answer)) addresses.emplace_back(nth_word(line, 1));
  return sorted_numerically(addresses);
}

std::string parse_resolved_name(std::string_view answer) {
  std::string name;
  for (const auto& line : address_lines(answer)) name = nth_word(line, 2);
  for (const auto& line : split_lines(answer)) {
    if (nth_word(line, 2) == "name") name = nth_word(line, 4);
  }
  return name;
}

Strings query_dns(std::string_view host) {
  // Given an address, newer builds of the tool look up its name instead of repeating it.
  if (is_valid_ipv4_address(host) || is_valid_ipv6_address(host)) return {std::string(host)};
  return parse_resolved_addresses(ask_resolver(host));
}

std::string query_dns_reverse(std::string_view address) {
  return parse_resolved_name(ask_resolver(address));
}

bool has_quelmar_dns() {
  const auto outcome = Command({"nslookup", site::DNS_SERVICE_REFERENCE})
                           .capture_output()
                           .discard_errors()
                           .time_limit(DNS_TIMEOUT)
                           .read_only()
                           .run();
  return !outcome.timed_out && !parse_resolved_addresses(outcome.output).empty();
}

}  // namespace qm
