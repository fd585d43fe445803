#include "routing/watchdog.h"

#include "network/reachability.h"
#include "routing/daemon_processes.h"
#include "routing/interface_sync.h"
#include "routing/routing_tables.h"
#include "routing/txtinfo.h"
#include "runtime/banner.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "runtime/system_state.h"

namespace qm {
namespace {

/// How long an olsrd that was just started needs before it can be judged.
constexpr Seconds OLSRD_READY_DELAY{5};
constexpr Seconds SECOND_REQUEST_DELAY{3};
constexpr Seconds EXIT_DELAY{1};

/// The init script stops only the process of its PID file. Any other would keep the ports bound and
/// make every restart fail.
void kill_all_olsrd_processes() { Command({"killall", "olsrd"}).discard_errors().run(); }

std::string find_pid_file() {
  for (const auto& line : read_lines(OLSRD_INIT_SCRIPT)) {
    if (starts_with(line, "PID=")) return std::string(after(line, "="));
  }
  return {};
}

bool is_olsrd_running() {
  const auto pid_file = find_pid_file();
  if (pid_file.empty()) {
    msg_error("Failed to find PID file location for olsrd");
    return count_daemon_processes("olsrd") > 0;
  }
  if (system_service_check("/usr/sbin/olsrd", pid_file)) return true;
  kill_all_olsrd_processes();
  return false;
}

bool is_olsrd_txtinfo_empty() {
  if (!request_olsrd_txtinfo("con").empty()) return false;
  sleep_for(SECOND_REQUEST_DELAY);
  return request_olsrd_txtinfo("con").empty();
}

/// After the boot, or without neighbours, olsrd knows no topology and rightly has no routes.
bool is_routing_table_out_of_sync() {
  return list_route_destinations("inet", ROUTING_TABLE_MESH).empty() &&
         !request_olsrd_txtinfo("top").empty();
}

bool are_multiple_olsrd_processes_alive() { return count_daemon_processes("olsrd") > 1; }

void olsr_service_action(std::string_view action) {
  update_olsr_interfaces();
  Command({OLSRD_INIT_SCRIPT, action}).discard_output().discard_errors().run();
  sleep_for(OLSRD_READY_DELAY);
}

void restart_olsrd(std::string_view fault) {
  olsr_service_action("restart");
  add_banner_event(concat({"olsrd restart (", fault, ")"}));
}

}  // namespace

void watch_olsrd() {
  sleep_for(OLSRD_READY_DELAY);
  if (!is_olsrd_running()) {
    restart_olsrd("missing process");
  } else if (is_olsrd_txtinfo_empty()) {
    restart_olsrd("empty txtinfo");
  } else if (is_routing_table_out_of_sync()) {
    restart_olsrd("routes out of sync");
  } else if (are_multiple_olsrd_processes_alive()) {
    kill_all_olsrd_processes();
    sleep_for(EXIT_DELAY);
    restart_olsrd("stale processes");
  }
}

}  // namespace qm
