// The service registry's operations, constants and programs.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_services(Registry& registry);

}  // namespace qm
