// The operations, constants and programs that tell of the node's state.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_status(Registry& registry);

}  // namespace qm
