#include "routing/olsrd_config.h"

#include "network/node_id.h"
#include "routing/routing_tables.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr std::string_view PLUGINS_DIR = "/usr/lib";
constexpr std::string_view PLATFORM_HTTP_PORT = "1978";

void set_main_options(const UciSettings& settings) {
  uci_set_options(find_or_add_uci_section("olsrd", "olsrd"), settings);
}

bool is_ignored(const UciSection& plugin) {
  return plugin.find("ignore") != nullptr && uci_is_true(plugin.get("ignore"));
}

std::optional<UciSection> find_plugin_section(std::string_view prefix) {
  std::optional<UciSection> last;
  for (const auto& plugin : find_all_uci_sections("olsrd", "LoadPlugin")) {
    if (starts_with(plugin.get("library"), concat({prefix, ".so"}))) last = plugin;
  }
  return last;
}

std::optional<std::string> find_plugin_library(std::string_view prefix) {
  for (const auto& path : find_files(PLUGINS_DIR)) {
    if (starts_with(base_name(path), concat({prefix, "."}))) return std::string(base_name(path));
  }
  return std::nullopt;
}

/// For a plugin without which the set-up has to be tried again at the next boot.
std::string require_plugin(std::string_view key) {
  auto section = get_and_enable_olsrd_library_uci_prefix(key);
  if (!section) throw ReportedFailure();
  return std::move(*section);
}

/// A section that exists is never touched, so that the operator can switch the plugin off for good.
void olsrd_enable_qmdataservice() {
  if (contains(uci_show("olsrd").value_or(""), "qmdataservice")) return;
  uci_set_options(
      require_plugin("qmdataservice_light"),
      {{"interval", "10800"}, {"inc_interval", "5"}, {"database", std::string(DATABASE_FILE)}});
}

void olsrd_enable_nameservice() {
  const auto section = get_and_enable_olsrd_library_uci_prefix("nameservice");
  if (!section) return msg_info("Failed to find olsrd_nameservice plugin");
  const std::string trigger(OLSR_NAMESERVICE_SERVICE_TRIGGER);
  if (uci_get(*section + ".services_change_script", trigger) != trigger) {
    msg_info(
        "WARNING: overwriting 'services-change-script' option of olsrd nameservice plugin with "
        "custom value. You should place a script below /etc/olsrd/nameservice.d/ instead.");
  }
  uci_set_options(*section, {{"services_change_script", trigger}, {"ignore", "0"}});
}

void configure_olsrd_httpinfo_port(int port) {
  const auto option = require_plugin("httpinfo") + ".port";
  if (uci_get(option, PLATFORM_HTTP_PORT) == PLATFORM_HTTP_PORT) uci_set(option, decimal(port));
}

void olsrd_enable_plugin(std::string_view key) {
  uci_set_options(require_plugin(key), {{"ignore", "0"}});
}

/// IPv6 is routed by olsrd2.
void olsrd6_disable() { Command({"/etc/init.d/olsrd6", "disable"}).check(); }

}  // namespace

std::optional<std::string> get_and_enable_olsrd_library_uci_prefix(std::string_view key) {
  const auto prefix = concat({"olsrd_", key});
  if (const auto plugin = find_plugin_section(prefix)) {
    if (is_ignored(*plugin)) uci_set(plugin->path_of("ignore"), "0");
    return plugin->path;
  }
  if (const auto library = find_plugin_library(prefix)) {
    // Another program may be adding the same plugin at this moment.
    return find_or_add_uci_section("olsrd", "LoadPlugin", {{"library", *library}});
  }
  msg_error(
      concat({"Failed to find olsrd '", prefix, "' plugin. Some Quelmar services will fail."}));
  return std::nullopt;
}

void disable_missing_olsr_modules() {
  for (const auto& plugin : find_all_uci_sections("olsrd", "LoadPlugin")) {
    const auto library = plugin.get("library");
    if (is_ignored(plugin) || file_exists(concat({PLUGINS_DIR, "/", library}))) continue;
    msg_info(concat({"Disabling missing olsr module '", library, "'"}));
    uci_set(plugin.path_of("ignore"), "1");
  }
  apply_changes({"olsrd"});
}

void olsr_set_main_ip(const Strings& address) {
  set_main_options({{"MainIp", address.size() == 1 ? address.front() : get_main_ip()}});
}

void olsr_sync_routing_tables() {
  set_main_options({{"RtTable", add_routing_table(ROUTING_TABLE_MESH)},
                    {"RtTableDefault", add_routing_table(ROUTING_TABLE_MESH_DEFAULT)}});
  apply_changes({"olsrd"});
}

void set_up_olsrd() {
  olsrd_enable_qmdataservice();
  olsrd_enable_nameservice();
  disable_missing_olsr_modules();
  olsr_set_main_ip();
  olsr_sync_routing_tables();
  configure_olsrd_httpinfo_port(OLSR_HTTP_PORT);
  olsrd_enable_plugin("txtinfo");
  olsrd_enable_plugin("jsoninfo");
  olsrd6_disable();
  apply_changes({"olsrd"});
}

}  // namespace qm
