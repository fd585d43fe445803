// The operations, constants and programs of the package qm-olsr2.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_olsr2(Registry& registry);

}  // namespace qm
