// Mesh routing's operations, constants and programs.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_routing(Registry& registry);

}  // namespace qm
