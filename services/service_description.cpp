#include "services/service_description.h"

#include <algorithm>

#include "network/address.h"
#include "runtime/text.h"

namespace qm {
namespace {

/// A file name has room for 255 bytes, and those of a service's logs and drafts add to its name.
constexpr std::size_t MAX_SERVICE_NAME_LENGTH = 220;

/// A tab is white space in an announcement, and separates words as a blank does.
bool has_controls_other_than_tab(std::string_view text) {
  return has_control_characters(replace_all(text, "\t", " "));
}

bool is_token(std::string_view text) { return is_alphanumeric(text, "-_.+"); }

/// Cuts the first piece off `rest`, with the separator behind it.
std::string take_piece(std::string_view& rest, std::string_view separator) {
  const auto piece = before(rest, separator);
  rest = after(rest, separator);
  return std::string(piece);
}

std::string_view without_origin(std::string_view line) {
  return trim(line.substr(0, std::min(line.find(" #"), line.find("\t#"))));
}

/// Gateways once announced their web page in the place of their tunnel.
void modernise_gateway(ServiceDescription& service) {
  if (service.scheme != "http" || service.port != "8080" || service.protocol != "tcp") return;
  if (service.type != "gw" && service.type != "ugw") return;
  service.type = "gw";
  service.scheme = "openvpn";
  service.port = "1600";
  service.protocol = "udp";
}

}  // namespace

std::string to_text(const ServiceDescription& service) {
  return concat({service.type, "\t", service.scheme, "\t", service.host, "\t", service.port, "\t",
                 service.protocol, "\t", service.path, "\t", service.details});
}

std::string get_service_name(const ServiceDescription& service) {
  const auto path = std::string_view(service.path).substr(starts_with(service.path, "/") ? 1 : 0);
  return with_underscores(
      concat({service.type, "_", service.scheme, "_", service.host, "_", service.port, "_",
              service.protocol, path.empty() ? "" : "_", path}));
}

bool is_port(std::string_view text) {
  const auto number = parse_integer(text);
  return consists_of(text, DIGITS) && number && *number <= 65535;
}

bool is_priority(std::string_view text) {
  const auto number = parse_integer(text);
  return text.empty() ||
         (number && *number >= MIN_SERVICE_PRIORITY && *number <= MAX_SERVICE_PRIORITY);
}

bool is_well_formed(const ServiceDescription& service) {
  return is_token(service.type) && is_token(service.scheme) && is_host(service.host) &&
         is_port(service.port) && is_token(service.protocol) && !service.path.empty() &&
         nth_word(service.path, 1) == service.path && !has_controls_other_than_tab(service.path) &&
         !has_controls_other_than_tab(service.details) &&
         is_priority(service.priority.value_or("")) &&
         get_service_name(service).size() <= MAX_SERVICE_NAME_LENGTH;
}

ServiceDescription parse_service_fields(std::string_view line) {
  ServiceDescription service;
  for (auto* field : {&service.type, &service.scheme, &service.host, &service.port,
                      &service.protocol, &service.path}) {
    *field = take_word(line);
  }
  service.details = trim(line);
  return service;
}

ServiceDescription parse_announcement(std::string_view line) {
  ServiceDescription service;
  line = without_origin(line);
  auto url = before(line, "|");
  service.scheme = take_piece(url, "://");
  service.host = take_piece(url, ":");
  url = before(url, ":");
  service.port = take_piece(url, "/");
  service.path += before(url, "/");

  line = after(line, "|");
  service.protocol = take_piece(line, "|");
  line = before(line, "|");
  service.type = take_word(line);
  service.details = trim(line);
  modernise_gateway(service);
  return service;
}

ServiceDescription parse_trusted_service(std::string_view line) {
  ServiceDescription service;
  const auto columns = join(split_words(trim(line), "\t"), "\t");
  line = columns;
  for (auto* field : {&service.type, &service.scheme, &service.host, &service.port,
                      &service.protocol, &service.priority.emplace()}) {
    *field = trim(take_piece(line, "\t"));
  }
  service.details = trim(line);
  return service;
}

}  // namespace qm
