// As much of the captive-portal module as the migrations use.
#include "runtime/config_store.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) {
  registry.add_constant("NETWORK_FREE", "qm_free");
  registry.add_constant("ZONE_FREE", "qm_free");
  registry.add("configure_free_network", [] { qm::uci_set("network.qm_free", "interface"); });
}
