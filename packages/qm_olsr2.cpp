// The module file of the package qm-olsr2.
#include "routing/olsr2/operations.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) { qm::register_olsr2(registry); }
