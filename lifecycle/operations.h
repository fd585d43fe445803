// The operations, constants and programs of installation, first boot and upgrades.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_lifecycle(Registry& registry);

}  // namespace qm
