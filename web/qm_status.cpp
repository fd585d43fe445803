/*
 * Builds the status page and the fragments for its rows. status_overview renders what it reads
 * itself and adds the rows of STATUS_ROWS; a row with a fragment gets only a spinner and the
 * fragment's name, where "network" corresponds to the handler status_network. The handlers collect
 * text from commands and qm_function, parse it into a View and render a template, without sharing
 * state. neighbour_view is open to other files because the OLSRv2 row uses the same format.
 */
#include "web/qm_status.h"

#include "network/json.h"
#include "runtime/config_store.h"
#include "runtime/process.h"
#include "site.h"
#include "web/catalogue.h"
#include "web/funcs.h"
#include "web/html.h"
#include "web/input.h"

namespace qm {
namespace {

constexpr std::int64_t SCARCE_MEMORY_MB = 32;
// The host, four plain cells and the routes.
constexpr std::size_t NEIGHBOUR_FIELDS = 6;
constexpr std::string_view SHOWN_ERROR_LINES = "30";

struct StatusRow {
  const char* id;
  const char* label;
  /// Without a fragment the template has the content, in a section named like the row.
  const char* fragment;
  // The package that the row depends on; null for a row that needs none.
  const char* module;
};

// The rows are added in this order. A row without a fragment needs an empty string there, not a
// null pointer, because add_status_row reads its first character; only the module may be null.
constexpr StatusRow STATUS_ROWS[] = {
    {"networks_section", "Networks", "network", nullptr},
    {"wireless_section", "Wireless", "", nullptr},
    {"neighbor_section", "Neighbors (OLSRv1)", "neighbors", nullptr},
    {"neighbor_olsr2_section", "Neighbors (OLSRv2)", "neighbors_olsr2", "qm-olsr2"},
    {"netgraph_olsr2", "Network Graph (OLSRv2)", "", "qm-olsr2-netjsongraph"},
    {"mig_connection_section", "OpenVPN", "mig_openvpn", "qm-openvpn"},
    {"ugw_connection_section", "Internet Sharing", "mesh_verbindungen", "qm-usergw"},
    {"captive_portal_section", "Public Hotspot", "zugangspunkt", "qm-captive-portal"},
    {"modules_section", "Quelmar Modules", "modules", nullptr},
    {"issues_section", "Issue Indicators", "issues", nullptr},
    {"hardware_section", "Hardware Information", "", nullptr},
    {"latest_firmware", "Firmware Update", "firmware_update_info", nullptr},
    {"uptime_section", "Uptime", "", nullptr},
    {"system_section", "System", "", nullptr},
};

// A module that is not installed leaves no row at all. One that is installed but not enabled
// leaves a row marked as disabled, without a fragment, so that nothing is fetched for it.
void add_status_row(View& view, const StatusRow& row) {
  if (row.module != nullptr && !qm_bool_function("is_package_installed", {row.module})) return;
  auto& item = view.add("rows").set("id", row.id).set("label", translate(row.label));
  if (row.module != nullptr &&
      !qm_bool_function("is_qm_module_installed_and_enabled", {row.module})) {
    item.set_flag("disabled", true);
  } else if (*row.fragment != '\0') {
    // The spinner's name is derived from the row's id, as in networks_section_spinner, which keeps
    // it distinct for each row.
    item.set("fragment", row.fragment)
        .set("spinner", get_html_loading_spinner(concat({row.id, "_spinner"})));
  } else {
    item.set_flag(row.id, true);
  }
}

std::string board_model() {
  const auto board = Json::parse(query({"ubus", "call", "system", "board"}));
  for (const char* member : {"model", "system"}) {
    // The first member present wins: the system is named only if there is no model, and the
    // question mark stands for neither.
    if (!board[member].is_null()) return board[member].text();
  }
  return "?";
}

bool is_telling(std::string_view line) {
  for (const char* part :
       {"TX power offset:", "Frequency offset:", "Hardware:", "Type:", "Supports VAP:",
        "Supports VAPs:", "Encryption: none", "Encryption: unknown"}) {
    // One match drops the whole line, including other values on it. Of the encryption lines only
    // "none" and "unknown" go; a line that names a real method stays.
    if (contains(line, part)) return false;
  }
  return true;
}

/// Two networks, such as an IPv4 and an IPv6 uplink, may share a device.
Strings active_devices(std::string_view zone) {
  Strings devices;
  for (const auto& network : space_split(qm_function("get_zone_interfaces", {zone}))) {
    if (!qm_bool_function("is_interface_up", {network})) continue;
    for (const auto& device : space_split(qm_function("get_device_of_interface", {network}))) {
      // The list keeps the order in which the devices were first met, and a device shared by two
      // networks is described once.
      if (!has_item(devices, device)) devices.push_back(device);
    }
  }
  return devices;
}

void describe_device(View& row, const std::string& device) {
  row.set("device", device);
  for (const auto& link :
       Json::parse(query({"ip", "-json", "address", "show", "dev", device})).items()) {
    // Some devices, such as a tun interface, have no link-layer address; mac stays unset for them.
    if (link["address"].is_string()) row.set("mac", link["address"].text());
    for (const auto& address : link["addr_info"].items()) {
      const auto family = address["family"].text();
      if (family != "inet" && family != "inet6") continue;
      // The member local holds the bare address; ip reports the prefix length separately, and it
      // is not shown.
      row.add(family == "inet" ? "ipv4" : "ipv6").set("address", address["local"].text());
    }
  }
}

/// The template finds the zone's label by the name of its constant.
void add_zone(View& view, const char* constant) {
  const auto zone = get_constant(constant);
  const auto devices = active_devices(zone);
  // A zone without a device that is up gets no block, not even an empty one.
  if (devices.empty()) return;
  auto& block = view.add("zones").set("zone", zone).set_flag(constant, true);
  for (const auto& device : devices) describe_device(block.add("devices"), device);
}

}  // namespace

std::int64_t installed_memory(std::int64_t usable) {
  // The hundredth root of two: a size just above a power of two still counts as that power.
  constexpr double TOLERANCE = 1.0069555500567188;
  // Doubling stops at the first power of two that the usable size does not clearly exceed. 29
  // passes 16 and gives 32; 128 stays below 128.89 and gives 128, while 129 exceeds it and gives
  // 256. Zero or a negative size gives 1.
  std::int64_t size = 1;
  while (static_cast<double>(usable) >= static_cast<double>(size) * TOLERANCE) size *= 2;
  return size;
}

std::vector<Strings> summarise_wireless(std::string_view listing) {
  std::vector<Strings> cells;
  // True between an ESSID line and the next blank line. Text outside such a block is ignored, and
  // cells.back() is reached only after a cell was added.
  bool is_open = false;
  for (const auto& line : split_lines(listing)) {
    if (contains(line, " ESSID:")) {
      // The interface's name in front of the ESSID is cut off: wlan0 ESSID: "mesh" becomes ESSID:
      // "mesh".
      cells.push_back({concat({"ESSID:", after(line, " ESSID:")})});
      is_open = true;
    } else if (is_string_empty(line)) {
      is_open = false;
    } else if (is_open && is_telling(line)) {
      cells.back().emplace_back(trim_start(line));
    }
  }
  return cells;
}

View neighbour_view(std::string_view lines) {
  View view;
  if (lines.empty()) view.set("wifi_setup", get_wifi_setup_link());
  for (const auto& line : line_split(lines)) {
    const auto fields = space_split(line);
    // A shorter line is skipped, since the fixed positions below would reach past its end. Fields
    // beyond the sixth are ignored.
    if (fields.size() < NEIGHBOUR_FIELDS) continue;
    auto& row = view.add("neighbours").set("host", fields.front());
    row.set_flag("is_address", parse_hostname_string(fields.front()).has_value());
    // Runs over positions 1 to 4; the host at 0 and the routes at 5 have names of their own.
    for (std::size_t at = 1; at < NEIGHBOUR_FIELDS - 1; ++at) {
      row.add("cells").set("text", fields[at]);
    }
    row.set("routes", fields[NEIGHBOUR_FIELDS - 1]);
  }
  return view;
}

Response status_overview(const Request&) {
  View view;
  // The operation get_client_cn need not exist on a node, so it is looked up before it is called;
  // without it the common name is empty.
  view.set("version", qm_function("get_qm_firmware_version"))
      .set("node_id", uci_get("qm-core.settings.qm_id"))
      .set("common_name", has_operation("get_client_cn") ? qm_function("get_client_cn") : "")
      .set("model", board_model())
      .set("uptime", trim(query({"uptime"})))
      .set("system", trim(query({"uname", "-a"})));
  if (const auto usable = parse_integer(qm_function("get_memory_size"))) {
    const auto memory = installed_memory(*usable);
    // The rounded size is compared, not the usable one: 29 usable megabytes count as 32 and are
    // scarce, 61 count as 64 and are not. If the size cannot be parsed, neither value is set.
    view.set("memory", decimal(memory)).set_flag("is_memory_scarce", memory <= SCARCE_MEMORY_MB);
  }
  for (const auto& lines : summarise_wireless(query({"iwinfo"}))) {
    auto& cell = view.add("radios");
    for (const auto& line : lines) cell.add("lines").set("text", line);
  }
  for (const auto& row : STATUS_ROWS) add_status_row(view, row);
  return page(view.render("qm_status"));
}

Response status_network(const Request&) {
  View view;
  for (const char* constant : {"ZONE_LOCAL", "ZONE_MESH", "ZONE_WAN"}) add_zone(view, constant);
  // This asks whether the operation exists, not whether the portal is running; a zone without
  // active devices is left out by add_zone anyway.
  if (has_operation("is_captive_portal_running")) add_zone(view, "ZONE_FREE");
  return fragment(view.render("status_network"));
}

Response status_neighbors(const Request&) {
  const auto lines = qm_function("get_olsr_neighbours");
  auto view = neighbour_view(lines);
  // The map goes with a list of neighbours; without any, the view has the wifi_setup link instead.
  if (!lines.empty()) {
    view.set("map", site::MAP_SERVER_URL).set("main_ip", qm_function("get_main_ip"));
  }
  return fragment(view.render("status_neighbors"));
}

Response status_modules(const Request&) {
  Strings active;
  Strings disabled;
  Strings missing;
  for (const auto& module : space_split(qm_function("get_qm_modules"))) {
    if (qm_bool_function("is_package_installed", {module})) {
      const bool is_active = qm_bool_function("is_qm_module_installed_and_enabled", {module});
      (is_active ? active : disabled).push_back(module);
    } else if (qm_bool_function("was_qm_module_installed_before", {module})) {
      // A module that is neither installed now nor was before appears in none of the lists.
      missing.push_back(module);
    }
  }
  // The missing modules are passed twice: "a, b" to be read and "a,b", without the space, as the
  // value for install.
  return fragment(View()
                      .set("active", join(active, ", "))
                      .set("disabled", join(disabled, ", "))
                      .set("missing", join(missing, ", "))
                      .set("install", join(missing, ","))
                      .set_flag("none", active.empty() && disabled.empty() && missing.empty())
                      .render("status_modules"));
}

Response status_issues(const Request&) {
  const auto messages = qm_function("get_potential_error_messages", {SHOWN_ERROR_LINES});
  View view;
  view.set("messages", messages)
      .set_flag("is_damaged", qm_bool_function("has_flash_or_filesystem_error_indicators"));
  // The contact accompanies messages only; signs of damage alone do not bring it up.
  if (!messages.empty()) {
    view.set("contact", get_default_value("qm-core", "support_contact").value_or(""));
  }
  return fragment(view.render("status_issues"));
}

Response status_firmware_update_info(const Request&) {
  const auto version = qm_function("get_qm_firmware_version_latest_stable_if_outdated");
  View view;
  view.set("version", version);
  // An empty version means that there is no update to offer, so the image's address is not asked
  // for.
  if (!version.empty()) {
    // A link of any other scheme could run a script.
    const auto url = qm_function("get_qm_firmware_upgrade_image_url");
    if (starts_with(url, "https://") || starts_with(url, "http://")) view.set("image", url);
  }
  return content("text/html; charset=utf-8", view.render("status_firmware_update_info"));
}

}  // namespace qm
