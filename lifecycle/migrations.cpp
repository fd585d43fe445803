/*
 * Converts old configuration and system files in one fixed sequence, run by run_migrations. The
 * steps here and those for the firewall and the modules share the configuration store: some commit
 * at once, others only stage changes that a later step publishes. Several steps read what a later
 * one deletes or renames, so their order is part of the logic. Each step is named for error
 * reports before it runs.
 */
#include "lifecycle/migrations.h"

#include "lifecycle/firewall_migrations.h"
#include "lifecycle/module_migrations.h"
#include "network/zones.h"
#include "routing/daemon_processes.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/crontab.h"
#include "runtime/error_context.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "runtime/pattern.h"
#include "runtime/process.h"

namespace qm {
namespace {

// The "x" in root's line points to the shadow file, so restoring this text does not touch the root
// password.
constexpr std::string_view DEFAULT_PASSWD = R"(root:x:0:0:root:/root:/bin/ash
daemon:*:1:1:daemon:/var:/bin/false
ftp:*:55:55:ftp:/home/ftp:/bin/false
network:*:101:101:network:/var:/bin/false
nobody:*:65534:65534:nobody:/var:/bin/false
)";

constexpr std::string_view DEFAULT_RC_LOCAL =
    R"(# Put your custom commands here that should be executed once
# the system init finished. By default this file does nothing.

exit 0
)";

// The part before ".so." identifies the plugin for update_olsrd_plugin_versions, so a new entry
// needs that form.
constexpr std::string_view CURRENT_PLUGINS[] = {"olsrd_jsoninfo.so.1.1", "olsrd_nameservice.so.0.4",
                                                "olsrd_txtinfo.so.1.1"};

// A regular file is no link and a working link leads to a file, so both give false. So does a path
// where nothing exists: such a file is not created.
bool is_dangling_link(std::string_view path) { return read_link(path) && !file_exists(path); }

/// The text without the lines that match; the same text when none does.
std::string without_lines(const std::string& text, const char* pattern) {
  // The comparison is made with the rejoined lines, so that a difference in the line ends alone
  // does not pass for a dropped line. Callers rely on getting the same text back to see that
  // nothing has to be written.
  const auto lines = join_lines(split_lines(text));
  const auto kept = Pattern(pattern, Pattern::extended).drop_lines_of(lines);
  return kept == lines ? text : kept;
}

/// Deletes the blank-separated sections of a package, or options of a section.
void delete_below(std::string_view parent, std::string_view names) {
  for (const auto& name : split_words(names)) uci_delete(concat({parent, ".", name}));
}

// The commit comes first, so that the reload meets the new file. It also publishes whatever
// earlier migrations staged in the same package.
void commit_and_reload(std::string_view package) {
  uci_commit(package);
  reload_config();
}

void fix_passwd_broken_symlink() {
  if (!is_dangling_link("/etc/passwd")) return;
  msg_info("MIGRATION: fix_passwd_broken_symlink");
  // The link's target is gone, so there are no entries to preserve. The file must stay readable
  // for all users, because programs without root's rights look up names in it.
  replace_file("/etc/passwd", DEFAULT_PASSWD, 0644);
  // It cannot have started without its user.
  Command({"/etc/init.d/dnsmasq", "restart"}).check();
}

void fix_rclocal_broken_symlink() {
  if (is_dangling_link("/etc/rc.local")) replace_file("/etc/rc.local", DEFAULT_RC_LOCAL, 0644);
}

void remove_tunnel_openvpn_settings() {
  if (!uci_find("openvpn.quelmar_user")) return;
  uci_delete("openvpn.quelmar_user");
  uci_commit("openvpn");
}

void remove_obsolete_qm_core_settings() {
  delete_below("qm-core", "defaults openssl");
  // Deletes options but leaves the section "qm-openvpn.gateways" itself, by which
  // start_gateway_settings_transfer later recognises that there is work.
  delete_below("qm-openvpn.gateways",
               "searchmask gw_dns gw_ntp better_gw autosearch vpn_nonworking_timeout "
               "vpn_bettergateway_timeout vpn_sort_criteria vpn_recheck_age");
}

void remove_obsolete_usergw_settings() { uci_delete("qm-usergw.ugwng_hna_mask"); }

void remove_usergw_openvpn_configs() {
  for (const auto& section : uci_sections("openvpn", "openvpn")) {
    // Only stages the deletion; the commit of "openvpn" in remove_tunnel_openvpn_settings has
    // already passed by then.
    if (starts_with(section.name, "quelmar_ugw_")) uci_delete(section.path);
  }
}

void remove_crontab_entries() {
  const auto text = read_text(ROOT_CRONTAB);
  // Drops the lines that call the script by its full path, and those with a tab right before
  // "run-parts "; with a blank in place of the tab, a line stays.
  const auto kept = without_lines(text, "/usr/bin/run-parts\\.sh|\trun-parts ");
  if (kept != text) replace_file(ROOT_CRONTAB, kept);
}

void rename_olsrd_port_to_port() {
  for (const auto& plugin : uci_sections("olsrd", "LoadPlugin")) {
    const auto port = plugin.get("Port");
    // Only the old spelling with the capital letter is looked for. Once it is emptied, the next
    // run passes over the section.
    if (port.empty() || !starts_with(plugin.get("library"), "olsrd_httpinfo")) continue;
    uci_set_options(plugin.path, {{"port", port}, {"Port", ""}});
  }
  apply_changes({"olsrd"});
}

void remove_ntpclient_config() {
  if (!is_package_installed("ntpclient")) uci_remove_file("ntpclient");
}

void remove_wifidog_alias_interface() {
  for (const auto& alias : uci_sections("network", "alias", {{"interface", "free"}})) {
    uci_delete(alias.path);
  }
  apply_changes({"network"});
}

void remove_local_masquerading() { uci_delete("firewall.zone_local.masq"); }

void remove_quelmar_ca_certificates_from_previous_location() {
  remove_file("/etc/openvpn/quelmar_user/quelmar-ca.crt");
  remove_file("/etc/openvpn/quelmar_ugw/quelmar-ca_ugws.crt");
  remove_file("/etc/openvpn/quelmar_vpntest/quelmar-ca.crt");
}

void remove_openvpn_vpntest_keydir() { remove_tree("/etc/openvpn/vpntest"); }

void remove_wifidog_config() {
  uci_remove_file("qm-wifidog");
  remove_file("/etc/wifidog.conf");
  uci_delete("luci.flash_keep.wifidog");
}

void enable_uhttpd_redirect() {
  // Any existing value of the option ends the step, so an operator's "0" is not turned back into
  // "1".
  if (!uci_find("uhttpd.main") || uci_find("uhttpd.main.redirect_https")) return;
  uci_set("uhttpd.main.redirect_https", "1");
  commit_and_reload("uhttpd");
}

// All parts must fit: a service under https, or one on another port, is not taken for the old
// announcement.
bool announces_old_user_gateway(const UciSection& section) {
  const auto service = section.get("service");
  return starts_with(service, "http://") && contains(service, ":8080|tcp|ugw");
}

void remove_pre05_usergateway_olsr_announcement() {
  for (const auto& section : uci_sections("olsrd")) {
    if (!announces_old_user_gateway(section)) continue;
    // Works on the file's whole text, so one pass takes out the matching option lines of all
    // sections, while the sections themselves stay. The dot before "http" stands for either kind
    // of quote.
    if (uci_rewrite_file("olsrd", [](const std::string& text) {
          return without_lines(text, R"(option service .http://.*\|tcp\|ugw)");
        })) {
      Command({OLSRD_INIT_SCRIPT, "restart"}).run();
    }
  }
}

void remove_pre05_usergateway_tap_interfaces() {
  delete_below("network", "qm_tap0 qm_tap1 qm_tap2 qm_tap3 qm_tap4");
  apply_changes({"network"});
}

void remove_pre05_qm_usergw_settings() { uci_remove_file("qm-usergw"); }

/// The old section has the operator's choice; the platform has just generated the other.
void rename_gpio_switch_poe_passthrough() {
  if (!uci_find("system.gpio_switch_poe_passthrough")) return;
  // The new name must be free before the rename. Afterwards the old name is gone, and the next run
  // ends at the check above.
  uci_delete("system.poe_passthrough");
  uci_rename("system.gpio_switch_poe_passthrough", "poe_passthrough");
  commit_and_reload("system");
}

void rename_tun_to_tun_qm_user() {
  // Only the exact old name is replaced; an interface that was named otherwise stays as it is.
  if (uci_get("network.qm_vpn.ifname") != "tun0") return;
  uci_set("network.qm_vpn.ifname", "tun-qm-user");
  commit_and_reload("network");
}

void update_olsrd_plugin_versions() {
  for (const auto& plugin : uci_sections("olsrd", "LoadPlugin")) {
    const auto library = plugin.get("library");
    for (const auto current : CURRENT_PLUGINS) {
      // For example, "olsrd_txtinfo.so.0.1" begins with "olsrd_txtinfo.so." and becomes
      // "olsrd_txtinfo.so.1.1". A library that is already current is skipped, and a plugin outside
      // the list, such as olsrd_httpinfo, keeps its version.
      if (library != current && starts_with(library, concat({before(current, ".so."), ".so."}))) {
        uci_set(plugin.path_of("library"), current);
      }
    }
  }
  apply_changes({"olsrd"});
}

void update_uhttpd_configuration() {
  const auto server = uci_section("uhttpd.main");
  // One of the two options is enough to show that the handler was configured, and then neither is
  // written.
  if (!server || !server->get("lua_prefix").empty() || !server->get("lua_handler").empty()) return;
  uci_set_options(server->path,
                  {{"lua_prefix", "/luci"}, {"lua_handler", "/usr/lib/lua/luci/sgi/uhttpd.lua"}});
  commit_and_reload("uhttpd");
}

// Takes arguments, unlike the functions given to run_step, so it names itself for the error
// report, and does so before the work that may fail.
void rename_zone(const char* old_name, std::string_view new_name) {
  arm_error_context("rename_firewall_zone", {old_name, std::string(new_name)});
  rename_firewall_zone(old_name, new_name);
}

void delete_zone(const char* name) {
  arm_error_context("delete_firewall_zone", {name});
  // The operator's rules for a zone of that name go only together with the zone.
  if (find_zone(name)) delete_firewall_zone(name);
}

/// Publishes at once what the migrations before have staged.
void apply(const char* package) {
  arm_error_context("apply_changes", {package});
  apply_changes({package});
}

}  // namespace

// Each migration is reported under its function's name.
#define MIGRATE(migration) run_step(#migration, migration)

void run_migrations() {
  // Asked first, because any change hook that looks at a module creates the section.
  const bool modules_were_built_in = !uci_find("qm-core.modules");
  MIGRATE(coerce_openvpn_comp_lzo);
  MIGRATE(fix_passwd_broken_symlink);
  MIGRATE(fix_rclocal_broken_symlink);
  MIGRATE(migrate_uci_definition_changes);
  MIGRATE(fix_firewall_reload);
  // Must run before remove_obsolete_qm_core_settings, which deletes the two options read here.
  MIGRATE(transfer_vpn_sort_criteria_and_autosearch);
  MIGRATE(remove_tunnel_openvpn_settings);
  MIGRATE(remove_obsolete_qm_core_settings);
  MIGRATE(remove_obsolete_usergw_settings);
  MIGRATE(remove_usergw_openvpn_configs);
  MIGRATE(remove_crontab_entries);
  MIGRATE(rename_olsrd_port_to_port);
  MIGRATE(remove_ntpclient_config);
  rename_zone("quelmar", ZONE_MESH);
  MIGRATE(move_wifidog_networks_to_captive_portal);
  MIGRATE(remove_wifidog_alias_interface);
  delete_zone("free");
  apply("firewall");
  MIGRATE(disable_unwanted_forward);
  MIGRATE(move_mtu_fix_to_target_zone);
  MIGRATE(remove_local_masquerading);
  apply("firewall");
  // Comes after remove_local_masquerading, which finds the section by its old name "zone_local";
  // the rename takes that name away.
  rename_zone("local", ZONE_LOCAL);
  MIGRATE(start_gateway_settings_transfer);
  MIGRATE(remove_quelmar_ca_certificates_from_previous_location);
  MIGRATE(remove_openvpn_vpntest_keydir);
  // The guess looks at a file that the next migration deletes.
  if (modules_were_built_in) MIGRATE(guess_previously_used_modules);
  MIGRATE(remove_wifidog_config);
  MIGRATE(enable_uhttpd_redirect);
  MIGRATE(remove_pre05_usergateway_olsr_announcement);
  MIGRATE(remove_pre05_usergateway_tap_interfaces);
  MIGRATE(remove_pre05_qm_usergw_settings);
  MIGRATE(auto_enable_qm_free_network);
  MIGRATE(rename_gpio_switch_poe_passthrough);
  MIGRATE(rename_tun_to_tun_qm_user);
  MIGRATE(update_olsrd_plugin_versions);
  MIGRATE(update_uhttpd_configuration);
}

}  // namespace qm
