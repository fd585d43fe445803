/*
 * Sets the defaults of a node's configuration in named steps, and gives root an initial password.
 * Some steps write their values on each run, others first look for an existing value and leave it.
 * The password is handled apart from these steps, with the platform's tool or, where that is
 * missing, by rewriting the shadow file.
 */
#include "lifecycle/first_boot.h"

#include "lifecycle/installer.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/crontab.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "runtime/pattern.h"
#include "runtime/process.h"
#include "runtime/system_state.h"

namespace qm {
namespace {

constexpr std::string_view SYSTEM_SECTION = "system.@system[0]";
constexpr std::int64_t SMALL_MEMORY_MEGABYTES = 32;
constexpr std::string_view SHADOW_FILE = "/etc/shadow";
constexpr std::string_view PASSWORD_HASH_FILE = "/usr/share/quelmar/initial-password.hash";

void add_default_settings() {
  prepare_qm_uci_settings();
  for (const char* path : {"qm-core.settings.use_olsrd_dns", "qm-core.settings.use_olsrd_ntp"}) {
    // An option that exists keeps its value, even "0"; only an absent one becomes "1".
    if (!uci_find(path)) uci_set(path, "1");
  }
  apply_changes({"qm-core"});
}

/// The minutely line would push everything else out of the system log.
void disable_cron_logging() {
  uci_set_options(SYSTEM_SECTION, {{"cronloglevel", "9"}});
  apply_changes({"system"});
}

/// The mesh lives in private address ranges, whose names and reverse lookups must pass.
void configure_dnsmasq() {
  uci_set_options("dhcp.@dnsmasq[0]",
                  {{"rebind_protection", "0"}, {"quietdhcp", "1"}, {"boguspriv", "0"}});
  apply_changes({"dhcp"});
}

void set_timezone_berlin() {
  // The name and the rule string describe the same zone and are written together, so a zone name
  // that is already set leaves both alone.
  if (uci_find(concat({SYSTEM_SECTION, ".zonename"}))) return;
  uci_set_options(SYSTEM_SECTION,
                  {{"zonename", "Europe/Berlin"}, {"timezone", "CET-1CEST,M3.5.0,M10.5.0/3"}});
  uci_commit("system");
}

void enable_firewall_reload_trigger() {
  const UciSettings trigger{{"path", "/usr/lib/quelmar/events/qm-firewall-reload"},
                            {"reload", "1"}};
  // The firewall is bothered only when the section is new; a later run finds it and does nothing.
  if (create_uci_section_if_missing("firewall", "include", trigger)) apply_changes({"firewall"});
}

void enable_default_modules() {
  save_qm_modules_list();
  for (const auto& module : split_words(DEFAULT_MODULES_ENABLED)) enable_qm_module(module);
}

/// Pages that are built side by side would use up a small board's memory.
void reduce_uhttpd_requests() {
  // A board with exactly 32 megabytes is still limited, one with 64 is not.
  if (get_memory_size() > SMALL_MEMORY_MEGABYTES || !uci_show("uhttpd")) return;
  uci_set("uhttpd.main.max_requests", "1");
  uci_commit("uhttpd");
  reload_config();
}

/// False when the platform has no password tool.
bool set_hash_with_tool(std::string_view hash) {
  // The hash goes through standard input, since arguments can be read in the process list. The
  // option tells the tool that the password is already hashed.
  const auto outcome =
      Command({"chpasswd", "-e"}).input(concat({"root:", hash, "\n"})).capture_errors().run();
  if (outcome.status == NOT_FOUND_STATUS) return false;
  if (!outcome.ok()) fail(concat({"Failed to set the root password: ", trim(outcome.errors)}));
  return true;
}

}  // namespace

void initialise_core() {
  // Asked first, because any change hook that looks at a module creates the section.
  const bool is_new_node = !uci_find("qm-core.modules");
  run_step("add_default_settings", add_default_settings);
  run_step("disable_cron_logging", disable_cron_logging);
  run_step("configure_dnsmasq", configure_dnsmasq);
  run_step("add_crontab_entries", add_crontab_entries);
  run_step("set_timezone_berlin", set_timezone_berlin);
  run_step("enable_firewall_reload_trigger", enable_firewall_reload_trigger);
  // A kept configuration has the section already, so a default module that the operator switched
  // off is not enabled again here.
  if (is_new_node) run_step("enable_default_modules", enable_default_modules);
  run_step("reduce_uhttpd_requests", reduce_uhttpd_requests);
}

void set_initial_root_password() {
  const auto shadow = read_text(SHADOW_FILE);
  // The added line break lets the test match root on the first line too. Only an empty password
  // field gives "root::"; a hash or a "*" there ends the work.
  if (!contains("\n" + shadow, "\nroot::")) return;
  const std::string hash(trim(read_text(PASSWORD_HASH_FILE)));
  if (hash.empty()) refuse("This firmware has no initial root password: set one with 'passwd'");
  if (set_hash_with_tool(hash)) return;
  // The old entry is dropped before the new one is appended, so that root has one line. The colon
  // in the pattern spares accounts whose names merely begin with "root".
  const auto others = Pattern("^root:", Pattern::basic).drop_lines_of(shadow);
  replace_file(SHADOW_FILE, concat({others, "root:", hash, ":16485:0:99999:7:::\n"}));
}

}  // namespace qm
