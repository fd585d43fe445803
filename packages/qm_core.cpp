// The module file of the package qm-core.
#include "lifecycle/operations.h"
#include "network/operations.h"
#include "routing/operations.h"
#include "runtime/registry.h"
#include "services/operations.h"
#include "status/operations.h"
#include "vpn/operations.h"

void qm_register_module(qm::Registry& registry) {
  qm::register_network(registry);
  qm::register_routing(registry);
  qm::register_services(registry);
  qm::register_vpn(registry);
  qm::register_status(registry);
  qm::register_lifecycle(registry);
}
