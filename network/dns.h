// Name resolution, by the platform's `nslookup`. A name that does not resolve is no failure.
#pragma once

#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/text.h"

namespace qm {

constexpr Seconds DNS_TIMEOUT{3};

/// The addresses in the resolver's answer, without the server's own; sorted numerically.
Strings parse_resolved_addresses(std::string_view answer);

/// The host name in the resolver's answer for an address; empty when it has none.
std::string parse_resolved_name(std::string_view answer);

Strings query_dns(std::string_view host);
std::string query_dns_reverse(std::string_view address);

/// Whether the network's reference name resolves within `DNS_TIMEOUT`.
bool has_quelmar_dns();

}  // namespace qm
