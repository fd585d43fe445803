#include "status/node_line.h"

#include <algorithm>

#include "routing/daemon_processes.h"
#include "runtime/clock.h"
#include "runtime/config_store.h"
#include "runtime/control_file.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/package_manager.h"
#include "runtime/process.h"
#include "runtime/system_state.h"
#include "status/module_values.h"

namespace qm {
namespace {

/// What follows the first colon that has blanks on both sides.
std::string_view processor_value(std::string_view line) {
  const auto is_blank = [line](std::size_t at) { return consists_of(line.substr(at, 1), BLANKS); };
  for (std::size_t at = 1; at < line.size(); ++at) {
    if (line[at] == ':' && is_blank(at - 1) && is_blank(at + 1)) return line.substr(at + 2);
  }
  return {};
}

/// Each processor architecture has labels of its own.
Strings processor_values(const Strings& lines, std::initializer_list<std::string_view> labels) {
  Strings values;
  for (const auto& line : lines) {
    const auto is_in_line = [&line](std::string_view label) { return contains(line, label); };
    if (std::any_of(labels.begin(), labels.end(), is_in_line)) {
      values.emplace_back(processor_value(line));
    }
  }
  return values;
}

std::string memory_text(std::string_view name) {
  const auto kilobytes = get_memory_kilobytes(name);
  return kilobytes ? decimal(*kilobytes) : "";
}

void add_system(DumpLine& line) {
  const auto processors = read_lines("/proc/cpuinfo");
  const auto board =
      processor_values(processors, {"machine", "Model", "model name", "system type", "Hardware"});
  auto load = split_words(read_text("/proc/loadavg"));
  if (load.size() > 3) load.resize(3);

  line.add("sys_ver", get_kernel_version());
  line.add("sys_board", read_file("/proc/diag/model").value_or(join(board, " ")));
  line.add_list("sys_cpu", processor_values(processors, {"Processor", "cpu model", "vendor_id"}));
  line.add("sys_mem", memory_text("MemTotal"));
  line.add("sys_uptime", nth_word(read_text("/proc/uptime"), 1));
  line.add_list("sys_load", load);
  line.add("sys_free", memory_text("MemFree"));
  line.add_flag("sys_watchdog", is_process_running("watchdog"));
}

/// The dump goes on without them, but the log says why they are empty.
std::string package_status() {
  try {
    return query_package_manager({"status"});
  } catch (const Failure& failure) {
    msg_error(failure.what());
    return {};
  }
}

void add_software(DumpLine& line) {
  std::string base, core;
  Strings further_packages;
  for (const auto& description : split_descriptions(package_status())) {
    const auto name = control_field(description, "Package");
    if (name == "base-files") base = description;
    if (name == "qm-core") core = description;
    if (name != "qm-core" && starts_with(name, "qm-")) further_packages.push_back(name);
  }
  const auto distribution = get_release_value("DISTRIB_ID");

  line.add("sys_os_type", distribution);
  line.add("sys_os_name", distribution);
  line.add("sys_os_rel", get_release_value("DISTRIB_RELEASE"));
  line.add("sys_os_ver", control_field(base, "Version"));
  line.add("sys_os_arc", control_field(base, "Architecture"));
  line.add("sys_os_insttime", control_field(base, "Installed-Time"));
  line.add("qm_core_ver", control_field(core, "Version"));
  line.add("qm_core_insttime", control_field(core, "Installed-Time"));
  line.add_list("qm_packages", further_packages);
}

}  // namespace

std::string dump_node(const DumpStamp& stamp) {
  const auto node_id = uci_get("qm-core.settings.qm_id");
  DumpLine line("nodes", stamp);
  add_olsr2_values(line);
  // All nodes have this blank, and those who read the published file may count on it.
  line.add_gap();
  add_system(line);
  add_software(line);
  line.add("qm_id", node_id);
  line.add_flag("qm_olsrd_status", count_daemon_processes("olsrd") > 0);
  line.add("qm_olsr_mainip", stamp.main_ip);
  add_captive_portal_values(line, node_id);
  add_gateway_client_values(line);
  add_user_gateway_values(line);
  line.add("qm_old_autoadapttxpwr", "");
  line.add("qm_old_remoteconf", "");
  line.add("db_time", date_text());
  line.add("db_epoch", stamp.time);
  return line.finish();
}

}  // namespace qm
