/*
 * Builds the pages for the node's network id, radios, modules, settings, port forwardings and
 * report. An action usually reads the request, carries out the change that it asks for, and then
 * reads the current state into a `View` for its template, so that the page shows the result.
 * Changes go through UCI and through named operations called with `qm_function`; slow work such as
 * package installation and the report is left to the background. Refused input comes back as a
 * message on the page.
 */
#include "web/base.h"

#include <sys/utsname.h>

#include <list>

#include "runtime/clock.h"
#include "runtime/config_store.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "site.h"
#include "web/catalogue.h"
#include "web/funcs.h"
#include "web/html.h"
#include "web/input.h"
#include "web/service_forms.h"
#include "web/view.h"

namespace qm {
namespace {

constexpr std::string_view REPORT_FILE = "/tmp/qm_report.tar.gz";
constexpr std::int64_t BAD_SIGNAL_DBM = -83;
constexpr std::int64_t WEAK_SIGNAL_DBM = -77;

// The node id

/// The browser talks to the very address that is about to vanish, so the answer must leave first.
Response move_with_browser(const std::string& id) {
  qm_function("run_delayed_in_background", {"1", "set_quelmar_id", id});
  auto response = bare_status("302 Found");
  // The id is the second half of the node's address, so "1.101" goes behind the two fixed numbers.
  // The request's own path is kept, which brings the browser back to the same page.
  response.add_header("Location",
                      concat({"https://192.168.", id, environment_value("REQUEST_URI")}));
  return response;
}

Response node_id_page(std::string_view messages) {
  View view;
  view.set("messages", messages).set("wiki", site::WIKI_URL);
  for (const auto& network : get_network_zone_interfaces(get_constant("ZONE_MESH"))) {
    auto& row = view.add("networks").set("name", network.name);
    for (const char* option : {"ifname", "ipaddr", "netmask"}) row.set(option, network.get(option));
  }
  return page(view.set("node_id", uci_get("qm-core.settings.qm_id")).render("qm_network"));
}

// A radio

/// Tells whether the radio had an interface to turn into a client.
bool join_network(const UciSection& radio, std::string_view ssid) {
  auto interfaces = get_wifi_device_interfaces(radio.name);
  if (interfaces.empty()) return false;
  // A client follows the channel of its access point, wherever that is.
  uci_set_options(radio.path, {{"channel", "auto"}, {"chanlist", ""}});
  uci_set_options(interfaces.front().path,
                  {{"mode", "sta"}, {"ssid", std::string(ssid)}, {"encryption", "none"}});
  // Deletes from the back until only the first interface, the client, is left.
  for (; interfaces.size() > 1; interfaces.pop_back()) uci_delete(interfaces.back().path);
  // The reload reads the saved configuration, so the commit has to come before it.
  uci_commit("wireless");
  // Runs with an empty environment, without the variables of the web request. The outcome is
  // ignored, so true does not prove that the reload worked.
  Command({"env", "-i", "ubus", "call", "network", "reload"})
      .discard_output()
      .discard_errors()
      .run();
  return true;
}

// Each bound belongs to the better colour: -84 is red, -83 and -78 are orange, -77 is green.
const char* signal_colour(std::int64_t signal) {
  if (signal < BAD_SIGNAL_DBM) return "#F70D1A";
  return signal < WEAK_SIGNAL_DBM ? "#F88017" : "#00FF00";
}

struct ScannedCell {
  std::int64_t signal;
  std::int64_t quality;
  std::string ssid;

  // Reversed, so that a plain sort puts the highest quality first. Cells of equal quality keep the
  // order of the scan.
  bool operator<(const ScannedCell& other) const { return quality > other.quality; }
};

/// The best first.
std::list<ScannedCell> scan(std::string_view radio) {
  std::list<ScannedCell> cells;
  for (const auto& line :
       line_split(qm_function("get_potential_quelmar_scan_results_for_device", {radio}))) {
    const auto fields = tab_split(line);
    // Lines with fewer than four fields are skipped. In the third field only the part before the
    // slash counts: "55/70" gives 55.
    if (fields.size() < 4) continue;
    cells.push_back({parse_integer(fields[0]).value_or(0),
                     parse_integer(before(fields[2], "/")).value_or(0), fields[3]});
  }
  cells.sort();
  return cells;
}

// Modules

/// Gives the notes for the operator; none when the list names no module.
Strings start_package_work(const char* operation, std::string_view list, std::string note) {
  auto arguments = parse_module_names(list);
  // An empty list starts nothing, so a plain page view passes through here without effect.
  // Otherwise the notes say that the work has begun, not that it succeeded.
  if (arguments.empty()) return {};
  arguments.insert(arguments.begin(), operation);
  qm_function_background("redirect_to_opkg_quelmar_logfile", arguments);
  return {std::move(note),
          translate("Please wait a minute before reloading this page for an updated status.")};
}

/// Gives the complaint about the request; empty when it was saved.
std::string save_modules(const Request& request, const Strings& modules) {
  const char* url_field =
      request.get("repository_url") == "custom" ? "repository_url_custom" : "repository_url";
  // Checked before the modules are touched, so a refused request changes nothing.
  if (auto fault = control_character_complaint(request, {url_field}); !fault.empty()) return fault;
  for (const auto& module : modules) {
    if (!qm_bool_function("is_package_installed", {module})) continue;
    // Browsers leave an unticked box out of the form, so absence means off.
    const bool is_wanted = request.has(module + "_enabled");
    // An operation is called only where the wish differs from the present state.
    if (is_wanted == qm_bool_function("is_qm_module_installed_and_enabled", {module})) continue;
    qm_function(is_wanted ? "enable_qm_module" : "disable_qm_module", {module});
  }
  const auto* choice = request.find(url_field);
  const auto url = choice != nullptr ? trim(request.get(choice->name)) : std::string_view();
  // An unchanged address needs no call; blanks around it do not count as a change.
  if (url == qm_function("get_configured_quelmar_opkg_repository_base_url")) return "";
  // A value that the form lacks is left out of the call, as every absent value is.
  if (choice != nullptr) {
    qm_function("set_configured_quelmar_opkg_repository_url", {url});
  } else {
    qm_function("set_configured_quelmar_opkg_repository_url");
  }
  return "";
}

std::string describe_module(const std::string& module) {
  if (module == "qm-openvpn") return translate("Access the Internet");
  if (module == "qm-usergw") {
    return translate("Share your local internet connection with other members");
  }
  if (module == "qm-captive-portal") {
    return translate("Provide unrestricted internet access via Quelmar to your vicinity");
  }
  if (module == "qm-monitoring") return translate("Publish statistical data of network usage");
  if (module == "qm-goodies") return translate("Useful tools for network and system analysis");
  if (module == "qm-olsr2") return translate("Support for OLSRv2 and IPv6");
  if (module == "qm-olsr2-netjsongraph") return translate("Visualization for OLSRv2");
  return module;
}

// Settings

const char* checkbox_value(const Request& request, std::string_view name) {
  return request.has(name) ? "1" : "0";
}

void save_settings(const Request& request) {
  if (request.has("save")) {
    prepare_qm_uci_settings();
    for (const char* option : {"use_olsrd_dns", "use_olsrd_ntp"}) {
      uci_set(concat({"qm-core.settings.", option}), checkbox_value(request, option));
    }
    if (request.has("services_sorting")) {
      qm_function("set_service_sorting", {request.get("services_sorting")});
    }
  }
  // The marker field tells an unticked box from a form that has no such box. The section is looked
  // up too, so a device without it gets no new option.
  if (request.has("has_poe_passthrough") && uci_find("system.poe_passthrough")) {
    uci_set("system.poe_passthrough.value", checkbox_value(request, "poe_passthrough"));
    qm_function("apply_changes", {"qm-core", "system"});
  } else {
    qm_function("apply_changes", {"qm-core"});
  }
}

// Port mapping

struct SourceZone {
  /// The template finds the zone's heading by the name of its constant.
  const char* constant;
  std::string name;
};

/// Tells whether there was such a forwarding. Every other kind of section is not this page's.
bool delete_forwarding(std::string_view name) {
  for (const auto& section : uci_sections("firewall", "redirect")) {
    if (section.name != name) continue;
    uci_delete(section.path);
    return true;
  }
  return false;
}

// Zone "wan" with port 8080 gives a rule named "wan-8080". The caller must have checked the three
// fields for control characters, as nothing here does.
void add_forwarding(const Request& request, const std::string& zone) {
  UciSettings options{{"src", zone}, {"dest", get_constant("ZONE_LOCAL")}, {"proto", "tcp udp"}};
  for (const char* name : {"src_dport", "dest_ip", "dest_port"}) {
    options.push_back({name, std::string(request.get(name))});
  }
  options.push_back({"target", "DNAT"});
  options.push_back({"name", concat({zone, "-", request.get("src_dport")})});
  uci_add_section("firewall", "redirect", options);
}

/// Tells whether it staged a change. A fault in the forwarding to add goes to `fault`.
bool change_forwardings(const Request& request, const std::list<SourceZone>& zones,
                        std::string& fault) {
  std::string source;
  std::string_view doomed;
  // A filled field named like the zone asks for a new forwarding, and one with the suffix
  // `_del_section` names a section to delete. If several are filled, the last zone wins.
  for (const auto& zone : zones) {
    if (!request.get(zone.name).empty()) source = zone.name;
    if (const auto name = request.get(zone.name + "_del_section"); !name.empty()) doomed = name;
  }
  // A deletion takes precedence, and an addition in the same request is then ignored.
  if (!doomed.empty()) return delete_forwarding(doomed);
  if (source.empty()) return false;
  fault = control_character_complaint(request, {"src_dport", "dest_ip", "dest_port"});
  if (!fault.empty()) return false;
  add_forwarding(request, source);
  return true;
}

// Leaves the fields unset when there is no client name or the answer lacks a port.
void describe_port_range(View& section) {
  const auto common_name = qm_function("get_client_cn");
  if (common_name.empty()) return;
  const auto range = tab_split(qm_function("get_mig_port_forward_range", {common_name}));
  if (range.size() < 2) return;
  section.set("common_name", common_name).set("first_port", range[0]).set("last_port", range[1]);
}

// The report

std::string report_name(WallTime made) {
  // Zeroed, so that the node name is an empty text should the call fail.
  utsname system{};
  ::uname(&system);
  return concat(
      {"AP-report-", system.nodename, "-", format_time(made, "%Y-%m-%d_%H%M"), ".tar.gz"});
}

}  // namespace

Response action_network(const Request& request) {
  // Two fixed words select this page; any other first argument is taken as the name of a radio.
  if (!request.arguments.empty() &&
      !is_in_list(request.arguments.front(), "quelmar_id wireless_ifaces")) {
    return action_wifi_device(request);
  }
  if (!request.has("new_quelmar_id")) return node_id_page("");

  const auto id = parse_node_id(request.get("new_quelmar_id"));
  if (id && qm_bool_function("is_usable_quelmar_id", {*id})) {
    // A browser that came by the main address is sent on to the new one. For any other host the
    // change is made at once and its result shown.
    if (environment_value("HTTP_HOST") == qm_function("get_main_ip")) return move_with_browser(*id);
    // A change that fails ends in the same message as an invalid id.
    if (qm_bool_function("set_quelmar_id", {*id})) {
      return node_id_page(html_box(
          translate("The Quelmar ID of your Accesspoint was changed successfully."), Box::info));
    }
  }
  return node_id_page(html_box(
      translate("The specified quelmar ID is invalid. Please try again (input format: 'X.YYY')."),
      Box::error));
}

Response action_wifi_device(const Request& request) {
  // `radio` points into this list, so the list has to stay alive until the page is built.
  const auto radios = get_wifi_devices();
  const auto* radio =
      request.arguments.empty() ? nullptr : select_section(radios, request.arguments.front());
  if (radio == nullptr) {
    auto response = page(html_box(translate("There is no such wireless device."), Box::error));
    return response.add_header("Status", "404 Not Found");
  }

  View view;
  const auto chosen = request.get("new_client_ssid");
  const auto fault = control_character_complaint(request, {"new_client_ssid"});
  view.set("messages", html_display_message_list({fault}, Box::error));
  // Joining needs a name, no fault and an interface on the radio. Otherwise the page offers the
  // scan, as on a first visit.
  if (!chosen.empty() && fault.empty() && join_network(*radio, chosen)) {
    view.set("joined", chosen);
  } else {
    for (const auto& cell : scan(radio->name)) {
      view.add("cells")
          .set("signal", decimal(cell.signal))
          .set("colour", signal_colour(cell.signal))
          .set("ssid", cell.ssid);
    }
  }
  for (const auto& ssid : get_wifi_device_ssids(radio->name)) view.add("ssids").set("ssid", ssid);
  return page(view.set("radio", radio->name).render("qm_wifi_device"));
}

Response action_modules(const Request& request) {
  const auto modules = space_split(qm_function("get_qm_modules"));
  // Saving comes before the state is read, so the list and the address below are the new ones.
  const auto fault = request.has("save") ? save_modules(request, modules) : "";

  View view;
  for (const auto& module : modules) {
    // A module that is not installed is never shown as enabled, and the second question is not
    // asked for it.
    const bool is_installed = qm_bool_function("is_package_installed", {module});
    view.add("modules")
        .set("name", module)
        .set("description", describe_module(module))
        .set_flag("installed", is_installed)
        .set_flag("enabled",
                  is_installed && qm_bool_function("is_qm_module_installed_and_enabled", {module}));
  }
  const auto default_url = qm_function("get_default_quelmar_opkg_repository_base_url");
  const auto configured_url = qm_function("get_configured_quelmar_opkg_repository_base_url");
  view.set_flag("has_dns", qm_bool_function("has_quelmar_dns"))
      .set("default_url", default_url)
      .set("configured_url", configured_url)
      .set_flag("is_default", default_url == configured_url)
      .set("log", qm_function("get_custom_log_content", {"opkg_quelmar"}));

  // This comes last: the work ends with a restart of the web server, which would cut the page off.
  auto notes = start_package_work("remove_quelmar_modules", request.get("remove"),
                                  translate("Removing modules in background."));
  // One request may start both a removal and an installation; each adds its own notes.
  append(notes, start_package_work("install_from_quelmar_repository", request.get("install"),
                                   translate("Installing modules in background.")));
  return page(view.set("messages", concat({html_display_message_list({fault}, Box::error),
                                           html_display_message_list(notes, Box::info)}))
                  .render("qm_modules"));
}

Response action_settings(const Request& request) {
  // Even a plain view publishes what is staged, which a link on another site must not bring about.
  if (!request.foreign) save_settings(request);

  View view;
  const auto sorting = qm_function("get_service_sorting");
  for (const char* name : {"etx", "hop", "manual"}) view.set_flag(name, sorting == name);
  for (const char* option : {"use_olsrd_dns", "use_olsrd_ntp"}) {
    // These two count as on unless they are "0", so an unset option shows as on; the pass-through
    // below needs an explicit "1".
    view.set_flag(option, uci_get(concat({"qm-core.settings.", option})) != "0");
  }
  view.set_flag("has_poe_passthrough", uci_find("system.poe_passthrough").has_value())
      .set_flag("poe_passthrough", uci_get("system.poe_passthrough.value") == "1");
  return page(view.render("qm_settings"));
}

Response action_portmapping(const Request& request) {
  std::list<SourceZone> zones;
  for (const char* constant : {"ZONE_TUNNEL", "ZONE_MESH", "ZONE_LOCAL", "ZONE_WAN"}) {
    const bool is_tunnel = ends_with(constant, "TUNNEL");
    // The tunnel zone takes part only where the operation for its connections is registered.
    if (is_tunnel && !has_operation("get_active_mig_connections")) continue;
    zones.push_back({constant, get_constant(constant)});
  }
  std::string fault;
  // Changes are applied before the forwardings are read for the page.
  if (change_forwardings(request, zones, fault)) qm_function("apply_changes", {"firewall"});

  View view;
  view.set("messages", html_display_message_list({fault}, Box::error));
  for (const auto& zone : zones) {
    auto& section = view.add("zones").set("zone", zone.name).set_flag(zone.constant, true);
    if (ends_with(zone.constant, "TUNNEL")) describe_port_range(section);
    for (const auto& redirect : uci_sections("firewall", "redirect", {{"src", zone.name}})) {
      auto& row = section.add("forwardings").set("section", redirect.name);
      for (const char* option : {"src_dport", "dest_ip", "dest_port"}) {
        row.set(option, redirect.get(option));
      }
    }
  }
  return page(view.render("qm_portmapping"));
}

Response action_report(const Request& request) {
  const auto report = file_status(REPORT_FILE);
  // One step per request: download, else delete, else generate. Without a report the first two are
  // passed over.
  if (report && request.has("download")) {
    // The name carries the time at which the report was made, not that of the download.
    return download("application/x-targz", report_name(report->modified), read_text(REPORT_FILE));
  }
  if (report && request.has("delete")) {
    remove_file(REPORT_FILE);
  } else if (request.has("generate") && !qm_schedule_task("qm-function generate_report")) {
    fail("Failed to queue the report");
  }
  return page(View().render("qm_report"));
}

// Gives the report's time in epoch seconds, or the JSON value null while there is none, so a
// caller can notice when a new report has replaced the old.
Response get_report_timestamp(const Request&) {
  const auto report = file_status(REPORT_FILE);
  return json(report ? decimal(epoch_seconds(report->modified).count()) : "null");
}

}  // namespace qm
