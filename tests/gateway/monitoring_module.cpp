// A module file that stands for the monitoring module: it hands its calls to `multiping`.
#include "runtime/process.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) {
  using qm::Command;
  using qm::Text;
  registry.add("add_monitoring_multiping_host", [](Text host, Text label) {
    Command({"multiping", "add", host, label}).check();
  });
  registry.add("del_monitoring_multiping_host_by_label", [](Text label) {
    Command({"multiping", "delete", label}).check();
  });
}
