#include "runtime/change_hooks.h"

#include "runtime/config_store.h"
#include "runtime/failure.h"
#include "runtime/library.h"
#include "runtime/process.h"
#include "runtime/run_parts.h"

namespace qm {

void apply_changes(const Strings& packages) {
  Strings changed;
  for (const auto& package : packages) {
    if (starts_with(package, "qm-")) {
      uci_commit_quietly(package);
    } else if (!uci_has_changes(package)) {
      continue;
    } else if (!succeeds([&] { uci_commit(package); })) {
      break;
    }
    changed.push_back(package);
  }
  for (const auto& package : sorted_unique(changed)) {
    run_parts("/usr/lib/quelmar/hooks.d", {package});
  }
}

bool reload_config() { return Command({"reload_config"}).run().ok(); }

void run_core_hook(std::string_view package) {
  if (is_in_list(package, "system dhcp network wireless firewall")) {
    reload_config();
  } else if (package == "openvpn") {
    Command({"/etc/init.d/openvpn", "reload"}).run();
  } else if (package == "qm-core") {
    call_operation("update_ntp_servers");
    call_operation("update_dns_servers");
  }
}

}  // namespace qm
