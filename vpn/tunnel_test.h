// Finding out whether a service's OpenVPN server answers, without opening a tunnel.
#pragma once

#include <string_view>

#include "runtime/export.h"

namespace qm {

/// Begins a handshake with a throw-away client, which leaves a running tunnel alone. Takes 45
/// seconds at most. A key and a certificate that are not empty replace those of the template.
QM_EXPORT bool verify_vpn_connection(std::string_view service, std::string_view key_file = {},
                                     std::string_view certificate_file = {});

}  // namespace qm
