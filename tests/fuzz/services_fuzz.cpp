// Announcements, which anyone in the mesh can send, and the trusted list.
#include <arpa/inet.h>

#include "network/address.h"
#include "runtime/dict_file.h"
#include "services/service_description.h"
#include "services/service_order.h"
#include "services/upstream_servers.h"
#include "tests/fuzz/target.h"

namespace qm {
namespace {

/// The name becomes that of files, with their suffixes, and of a configuration section.
void check_name(const ServiceDescription& service) {
  const auto name = get_service_name(service);
  REQUIRE(is_alphanumeric(name, "_") && name.size() < 230);
}

/// No value may add an attribute to the record, or change when it is read back.
void check_record(const ServiceDescription& service) {
  const DictEntries entries{
      {"service", service.type},    {"scheme", service.scheme},
      {"host", service.host},       {"port", service.port},
      {"path", service.path},       {"protocol", service.protocol},
      {"details", service.details}, {"priority", service.priority.value_or("")}};
  const auto record = dict_with("", entries);
  REQUIRE(dict_keys(record).size() == entries.size());
  for (const auto& entry : entries) {
    REQUIRE(is_harmless_line(entry.value) && dict_value(record, entry.key) == entry.value);
  }
}

/// These go unquoted into the daemons' configurations, and the host onto command lines. A host
/// with "_" would name the record of another.
void check_endpoint(const ServiceDescription& service) {
  REQUIRE(is_alphanumeric(service.host, "-.:") && service.host.front() != '-');
  const auto labels = concat({".", service.host, "."});
  REQUIRE(contains(service.host, ":") || (!contains(labels, "..") && !contains(labels, ".-")));
  REQUIRE(consists_of(service.port, DIGITS) && parse_integer(service.port).value() <= 65535);
  REQUIRE(is_alphanumeric(service.protocol, "-._+"));
  // A further "/" would make the server answer for other domains.
  const auto lines = plan_dns_servers({concat({service.host, "#", service.port})}, {"10.1.0.1"});
  REQUIRE(split(lines.at(0), '/').size() == 3);
}

/// A host names one host in one way: the resolver reads it as no address but the one that it
/// spells, so no other spelling reaches a record for a disabled gateway or the loopback.
void check_host(std::string_view text) {
  if (!is_host(text)) return;
  const std::string host(text);
  in_addr address{};
  if (::inet_aton(host.c_str(), &address) != 0) REQUIRE(host == ::inet_ntoa(address));
  if (contains(host, ":")) {
    in6_addr address6{};
    REQUIRE(::inet_pton(AF_INET6, host.c_str(), &address6) == 1);
    return;
  }
  REQUIRE(host.size() <= 253);
  for (const auto& label : split(host, '.')) REQUIRE(!label.empty() && label.size() <= 63);
}

/// A fixed priority must sort as a thousand times the whole number that it is, and the digit.
void check_priority(const ServiceDescription& service) {
  const auto text = service.priority.value_or("");
  if (text.empty()) return;
  const auto priority = parse_integer(text);
  REQUIRE(priority);
  Standing standing;
  standing.priority = static_cast<double>(*priority);
  REQUIRE(number_text(sort_key(standing, Sorting::etx, 9)) == decimal(*priority * 1000 + 9));
}

}  // namespace

void fuzz(std::string_view input) {
  check_host(input);
  for (const auto parse : {parse_announcement, parse_trusted_service, parse_service_fields}) {
    const auto service = parse(input);
    if (!is_well_formed(service)) continue;
    check_name(service);
    check_record(service);
    check_endpoint(service);
    check_host(service.host);
    check_priority(service);
    // Operations hand descriptions to each other as text.
    REQUIRE(to_text(parse_service_fields(to_text(service))) == to_text(service));
  }
}

}  // namespace qm
