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

/// Whether the text names a host in one way only: an IPv4 address as a dotted quad, an IPv6 address
/// as the system reads it, or a host name of labels of 1 to 63 letters, digits and "-", joined by
/// dots, 253 characters at most, that no reader of addresses takes for one. The resolver also reads
/// "0x7f000001" or "127.1" as addresses, and such a spelling would slip past a rule that keeps an
/// address out. A label never begins with "-", which a tool would take for an option. No host has
/// a "_", and a host spelt with one where an address has its dots would name nothing but that
/// address's record.
bool is_host(std::string_view text);

/// Whether a tool will take the text for a host. Names and addresses arrive from the mesh, and one
/// that begins with "-" would be taken for an option.
bool is_safe_host_argument(std::string_view text);

}  // namespace qm
