/*
 * Carries old settings of gateways, the captive portal and modules over to their present places.
 * The gateway transfer has two halves: a migration only schedules it, and the operation that runs
 * later in the background does the work and deletes the old sections. The captive portal's steps
 * depend on constants that may be absent, and then do nothing.
 */
#include "lifecycle/module_migrations.h"

#include "lifecycle/first_boot.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "services/service_record.h"

namespace qm {
namespace {

constexpr std::string_view OLD_GATEWAY_SETTINGS = "qm-openvpn.gateways";
// The transfer compares old gateways with the services known at that moment, so it waits ten
// minutes for them to be announced. It deletes a gateway's section even when no service matched,
// so starting early could lose the order.
constexpr Seconds ANNOUNCEMENT_DELAY{600};

// A file whose presence is taken as a sign that the module was in use. One module may have
// several.
struct ModuleTrace {
  const char* module;
  const char* file;
};

constexpr ModuleTrace MODULE_TRACES[] = {
    {"qm-openvpn", "/etc/openvpn/quelmar_user/qm_aps.crt"},
    {"qm-usergw", "/etc/openvpn/quelmar_ugw/qm_aps.crt"},
    {"qm-usergw", "/etc/openvpn/quelmar_ugw/qm_ugws.crt"},
    {"qm-captive-portal", "/etc/wifidog.conf"},
    {"qm-monitoring", "/etc/xinetd.d/munin"},
};

/// An old gateway's section is named "gate_<rank>".
DictEntries order_attributes(const UciSection& gateway) {
  // A section "gate_3" with an etx_offset of "5" gives offset "5" and rank "3". What is missing is
  // left out, not set to an empty value.
  DictEntries attributes;
  const auto offset = gateway.get("etx_offset");
  if (!offset.empty()) attributes.push_back({"offset", offset});
  const std::string rank(starts_with(gateway.name, "gate_") ? after(gateway.name, "_") : "");
  if (!rank.empty()) attributes.push_back({"rank", rank});
  return attributes;
}

}  // namespace

void coerce_openvpn_comp_lzo() {
  for (const char* package : {"openvpn", "qm-usergw"}) {
    for (const auto& section : uci_sections(package)) {
      const auto value = section.get("comp_lzo");
      // Only the plain digits are converted; "yes", "no" or "adaptive" stay, so a second run
      // changes nothing.
      if (!is_in_list(value, "0 1")) continue;
      uci_set(section.path_of("comp_lzo"), value == "1" ? "yes" : "no");
    }
  }
  const bool gateway_changed = uci_has_changes("qm-usergw");
  if (!gateway_changed && !uci_has_changes("openvpn")) return;
  msg_info("MIGRATION: coerce_openvpn_comp_lzo");
  if (gateway_changed) uci_commit("qm-usergw");
  apply_changes({"openvpn"});
}

void transfer_vpn_sort_criteria_and_autosearch() {
  const auto old = uci_section(OLD_GATEWAY_SETTINGS).value_or(UciSection());
  const auto criterion = old.get("vpn_sort_criteria");
  const auto autosearch = old.get("autosearch");
  if (criterion.empty() && autosearch.empty()) return;
  const char* automatic = criterion == "metric" ? "hop" : "etx";
  prepare_qm_uci_settings();
  // An autosearch of "off" wins over the criterion: with "metric" it still gives "manual".
  // Otherwise "metric" gives "hop", and anything else, an empty criterion included, gives "etx".
  uci_set("qm-core.settings.service_sorting", autosearch == "off" ? "manual" : automatic);
}

void start_gateway_settings_transfer() {
  // Either remnant is enough. The finished transfer deletes both, which ends the scheduling at
  // later boots.
  if (!uci_find(OLD_GATEWAY_SETTINGS) && !find_first_uci_section("qm-openvpn", "gateway")) return;
  run_delayed_in_background(ANNOUNCEMENT_DELAY, {"transfer_gateway_uci_settings"});
}

void transfer_gateway_uci_settings() {
  for (const auto& gateway : find_all_uci_sections("qm-openvpn", "gateway")) {
    const DictEntries same_host{{"host", gateway.get("ipaddr")}};
    for (const auto& service : filter_services_by_value(get_services("gw"), same_host)) {
      service.set(order_attributes(gateway));
    }
    uci_delete(gateway.path);
  }
  uci_delete(OLD_GATEWAY_SETTINGS);
  // Hardly anything else commits this package, and each boot would put the old order back.
  uci_commit_quietly("qm-openvpn");
}

void guess_previously_used_modules() {
  prepare_qm_modules();
  for (const auto& trace : MODULE_TRACES) {
    if (file_exists(trace.file)) uci_add_list("qm-core.modules.installed", trace.module);
  }
  for (const auto& module : split_words(DEFAULT_MODULES_ENABLED)) enable_qm_module(module);
}

void move_wifidog_networks_to_captive_portal() {
  const auto network = find_constant("NETWORK_FREE");
  if (!network || !uci_find("network.free")) return;
  call_operation("configure_free_network");
  // Has to be read before "network.free" is deleted below. That section is also the sign by which
  // the next run knows whether to act.
  uci_set(concat({"network.", *network, ".ifname"}), uci_get("network.free.ifname", "none"));
  // Moves the wireless interfaces along, which would otherwise name a network that no longer
  // exists.
  for (const auto& interface : uci_sections("wireless", "wifi-iface", {{"network", "free"}})) {
    uci_set(interface.path_of("network"), *network);
  }
  uci_delete("network.free");
  apply_changes({"network", "wireless"});
}

void auto_enable_qm_free_network() {
  if (!find_constant("ZONE_FREE")) return;
  const auto section = concat({"network.", find_constant("NETWORK_FREE").value_or("")});
  // The option is set only on an existing section, so a network that was not configured does not
  // come into being here.
  if (uci_find(section)) uci_set_options(section, {{"auto", "1"}});
  apply_changes({"network"});
}

}  // namespace qm
