// A service as its provider describes it, and the texts that such descriptions arrive in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/export.h"

namespace qm {

struct ServiceDescription {
  std::string type;
  std::string scheme;
  std::string host;
  std::string port;
  std::string protocol;
  std::string path = "/";
  std::string details = {};
  /// The fixed priority. Without one, a record keeps what it has; an empty one clears that.
  std::optional<std::string> priority = {};
};
using ServiceDescriptions = std::vector<ServiceDescription>;

/// The fields from the type to the details, joined by tabs.
std::string to_text(const ServiceDescription& service);

/// The name of its record: letters, digits and "_" only.
std::string get_service_name(const ServiceDescription& service);

/// A fixed priority becomes a sort key of a thousand times its value, which must stay a whole
/// number that a double holds exactly, whatever offset the operator adds.
constexpr std::int64_t MIN_SERVICE_PRIORITY = -2147483648;
constexpr std::int64_t MAX_SERVICE_PRIORITY = 2147483647;

bool is_port(std::string_view text);

/// A whole number in the range above, or empty, which clears a priority.
bool is_priority(std::string_view text);

/// Whether every field is there and means nothing else in the configuration files that it is
/// copied to. Anyone in the mesh can announce a service.
QM_EXPORT bool is_well_formed(const ServiceDescription& service);

// The parsers take one line that is no comment. What the line lacks stays empty.

/// "<type> <scheme> <host> <port> <protocol> <path> <details>"
ServiceDescription parse_service_fields(std::string_view line);

/// "<scheme>://<host>:<port>[/<path>]|<protocol>|<type>[ <details>] #<origin>"
ServiceDescription parse_announcement(std::string_view line);

/// Type, scheme, host, port, protocol, priority and details, separated by tabs.
ServiceDescription parse_trusted_service(std::string_view line);

}  // namespace qm
