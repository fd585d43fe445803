// The operations, constants and programs of the network layer.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_network(Registry& registry);

}  // namespace qm
