// The servers that the node's DNS forwarder and its NTP client ask.
#pragma once

#include <string_view>

#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

constexpr std::string_view DNSMASQ_SERVERS_FILE_DEFAULT = "/var/run/dnsmasq.servers";

/// The network's gateway servers, then a public one.
Strings fallback_dns_servers();
Strings fallback_ntp_servers();

/// The lines of dnsmasq's servers file. Servers that the gateway pushed answer for all but the
/// mesh's own domain.
Strings plan_dns_servers(const Strings& announced, const Strings& pushed);

/// The NTP client's list, which is never empty: without the right time no certificate is valid.
Strings plan_ntp_servers(const Strings& announced, const Strings& pushed, const Strings& previous);

/// Both leave the daemon alone when nothing changes, or when the operator has switched them off.
QM_EXPORT void update_dns_servers();
QM_EXPORT void update_ntp_servers();

}  // namespace qm
