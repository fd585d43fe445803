// Telling addresses from host names.
#pragma once

#include <string_view>

#include "runtime/export.h"

namespace qm {

/// Four groups of digits, perhaps with a prefix length. The numbers are not checked.
bool is_ipv4(std::string_view text);

/// Hexadecimal digits and colons only, perhaps with a prefix length: "cafe" passes too.
QM_EXPORT bool is_ipv6(std::string_view text);

/// Whether an interface can be given exactly this text as its address.
bool is_valid_ipv4_address(std::string_view text);
bool is_valid_ipv6_address(std::string_view text);

/// Labels of letters, digits and "-", joined by dots. A label is never empty, and never begins with
/// "-", which a tool would take for an option.
bool is_host_name(std::string_view text);

/// Whether a tool will take the text for a host. Names and addresses arrive from the mesh, and one
/// that begins with "-" would be taken for an option.
bool is_safe_host_argument(std::string_view text);

}  // namespace qm
