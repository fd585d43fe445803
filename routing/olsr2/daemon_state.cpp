#include "routing/olsr2/daemon_state.h"

#include "routing/daemon_processes.h"
#include "runtime/banner.h"
#include "runtime/failure.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr std::string_view INIT_SCRIPT = "/etc/init.d/olsrd2";

bool is_olsrd2_running() { return count_daemon_processes("olsrd2") > 0; }

}  // namespace

bool is_olsr2_active() { return is_qm_module_installed_and_enabled(OLSR2_MODULE); }

void update_olsr2_daemon_state() {
  const bool active = is_olsr2_active();
  Command({INIT_SCRIPT, active ? "enable" : "disable"}).run();
  if (active != is_olsrd2_running()) {
    Command({INIT_SCRIPT, active ? "start" : "stop"}).check();
  } else if (active) {
    // A reload does not take over changed interfaces.
    Command({INIT_SCRIPT, "restart"}).discard_output().discard_errors().run();
  }
}

void watch_olsrd2() {
  if (!is_olsr2_active() || is_olsrd2_running()) return;
  // A full flash must not keep the daemon down.
  try {
    add_banner_event("olsrd2 restart");
  } catch (const Failure& failure) {
    msg_error(failure.what());
  }
  Command({INIT_SCRIPT, "restart"}).discard_output().discard_errors().check();
}

}  // namespace qm
