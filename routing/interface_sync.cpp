#include "routing/interface_sync.h"

#include "network/zones.h"
#include "routing/daemon_processes.h"
#include "routing/policy_rules.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/lock.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr Minutes LOCK_MAX_AGE{5};
constexpr Seconds LOCK_WAIT{5};

void stage_olsrd_interfaces(const Strings& wanted) {
  for (const auto& section : uci_sections("olsrd", "Interface")) {
    if (has_item(wanted, section.get("interface"))) {
      uci_set_options(section.path, {{"ignore", "0"}});
    } else {
      uci_delete(section.path);
    }
  }
  for (const auto& name : wanted) {
    if (find_first_uci_section("olsrd", "Interface", {{"interface", name}})) continue;
    // Another sync may be adding the same section at this moment.
    const auto section = find_or_add_uci_section("olsrd", "Interface", {{"interface", name}});
    uci_set_options(section, {{"ignore", "0"}});
  }
}

}  // namespace

void with_sync_lock(std::string_view lock_file, void (*step)()) {
  if (!acquire_lock(lock_file, LOCK_MAX_AGE, LOCK_WAIT)) return;
  step();
  remove_file(lock_file);
}

bool shapes_mesh_zone(std::string_view package) {
  return is_in_list(package, "network wireless firewall");
}

void update_olsr_interfaces() {
  auto wanted = get_zone_interfaces(ZONE_MESH);
  append(wanted, get_zone_raw_devices(ZONE_MESH));
  stage_olsrd_interfaces(wanted);
  with_sync_lock(OLSR_UPDATE_LOCK_FILE, [] {
    initialize_olsrd_policy_routing();
    update_quelmar_zone_masquerading();
    apply_changes({"olsrd"});
  });
}

void update_mesh_interfaces() {
  update_olsr_interfaces();
  call_if_available("update_olsr2_interfaces");
}

void run_olsr_hook(std::string_view package) {
  if (shapes_mesh_zone(package)) {
    update_olsr_interfaces();
  } else if (package == "olsrd") {
    Command({OLSRD_INIT_SCRIPT, "reload"}).run();
  }
}

}  // namespace qm
