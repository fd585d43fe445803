// The runtime's own operations, constants and programs, which need no module file.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_runtime(Registry& registry);

}  // namespace qm
