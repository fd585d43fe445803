// The operator's tool `vpn_status`.
#pragma once

#include <optional>
#include <string>

#include "runtime/text.h"

namespace qm {

/// Shows, adds and orders gateways, and starts or stops OpenVPN. False for a wrong call.
bool run_vpn_status(const std::optional<std::string>& action, const Strings& arguments);

}  // namespace qm
