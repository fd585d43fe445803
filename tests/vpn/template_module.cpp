// Stands in for the module that owns the gateways' template.
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) {
  registry.add_constant("MIG_OPENVPN_CONFIG_TEMPLATE_FILE", "/usr/share/gateway.template");
}
