// The operations, constants and programs of the package qm-certificates.
#pragma once

#include "runtime/registry.h"

namespace qm {

void register_certificates(Registry& registry);

}  // namespace qm
