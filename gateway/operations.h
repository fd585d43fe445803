// The gateway client's operations, constants and programs.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_gateway(Registry& registry);

}  // namespace qm
