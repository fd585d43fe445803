// The module file of the package qm-openvpn.
#include "gateway/operations.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) { qm::register_gateway(registry); }
