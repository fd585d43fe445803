// The module file of the package qm-core.
#include "runtime/registry.h"

void qm_register_module([[maybe_unused]] qm::Registry& registry) {}
