// The operations and constants of the OpenVPN instances and of the tunnel test.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_vpn(Registry& registry);

}  // namespace qm
