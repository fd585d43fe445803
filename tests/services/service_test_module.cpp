// What optional packages offer to the service registry, each handed on to a stand-in.
#include "runtime/process.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) {
  using qm::Command;
  using qm::Text;
  registry.add("probe", [](Text name) { return Command({"probe", name}).run().ok(); });
  registry.add("strict_probe", [](Text name) { Command({"probe", name}).check(); });
  registry.add("pick_local_service_relay_port", [](Text name) {
    return Command({"pick_port", name}).capture_output().check().output;
  });
  registry.add(
      "get_mig_tunnel_servers",
      [](const std::string& type) {
        return qm::query({"pushed", type});
      },
      qm::verbatim);
  registry.extend_list("PERSISTENT_SERVICE_ATTRIBUTES", "local_relay_port");
  registry.extend_list("SERVICES_LIST_URLS", "http://module.example/list");
}
