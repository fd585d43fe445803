#include "network/wireless_scan.h"

#include <algorithm>

#include "network/channels.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/signals.h"
#include "site.h"

namespace qm {
namespace {

constexpr std::string_view SCAN_LOCK_DIR = "/var/run/qm-wifi-scan";
constexpr Seconds CHANNEL_SWITCH_TIME{5};

/// Tells whether the platform took the change over.
bool switch_channel(std::string_view option, std::string_view channel) {
  uci_set(option, channel);
  uci_commit("wireless");
  return reload_config();
}

/// Ctrl-C and a hang-up reach the whole process group, and end the program that is at work then.
void restore_channel(std::string_view option, std::string_view channel) {
  bool restored = false;
  succeeds([&] { restored = switch_channel(option, channel); });
  if (!restored) switch_channel(option, channel);
}

std::string scan(std::string_view device) {
  return Command({"iwinfo", device, "scan"}).capture_output().run().output;
}

std::string scan_indoors(std::string_view radio, std::string_view device) {
  const auto option = concat({"wireless.", radio, ".channel"});
  const auto configured = uci_get(option);
  // The switch may well cut the connection of the very operator who asked for the scan.
  const DeferredSignals until_restored;
  std::string cells;
  const bool scanned = succeeds([&] {
    switch_channel(option, decimal(HIGHEST_INDOOR_CHANNEL));
    sleep_for(CHANNEL_SWITCH_TIME);
    cells = scan(device);
  });
  restore_channel(option, configured);
  if (!scanned) fail(concat({"Failed to move ", radio, " to an indoor channel"}));
  return cells;
}

bool is_mesh_name(std::string_view essid) {
  return (contains_word(essid, "quelmar") || contains_word(essid, site::SHORT_NAME)) &&
         !contains(essid, site::JOIN_SSID);
}

[[noreturn]] void show_signal(std::string_view device) {
  if (!get_wireless_info(device)) fail(concat({"'", device, "' is not a wireless device"}));
  print_error("Cancel with CTRL-C");
  for (;; sleep_for(Seconds(1))) {
    const auto info = get_wireless_info(device);
    if (info && parse_integer(info->signal)) print(concat({"Signal: ", info->signal, " dBm\n"}));
  }
}

std::string usage() {
  return replace_all(
      "Syntax:\n"
      "    % quality [DEVICE]\n"
      "    % list-networks [RADIO_DEVICE]\n"
      "    % help\n",
      "%", program_name());
}

}  // namespace

std::string run_iwinfo_scan(std::string_view radio) {
  // A second scan would take the indoor channel for the configured one, and restore that.
  const DirectoryLock one_at_a_time(SCAN_LOCK_DIR);
  const auto interface =
      find_first_uci_section("wireless", "wifi-iface", {{"device", std::string(radio)}});
  if (!interface) return {};
  const auto device = uci_get(interface->path_of("ifname"), "wlan0");

  auto first_try = Command({"iwinfo", device, "scan"}).capture_output().discard_errors().run();
  if (first_try.ok()) return std::move(first_try.output);
  if (interface->get("mode") == "ap" && is_current_wifi_interface_channel_with_dfs(device)) {
    return scan_indoors(radio, device);
  }
  return scan(device);
}

Strings list_mesh_cells(const Cells& cells) {
  Strings lines;
  for (const auto& cell : cells) {
    if (cell.encryption != "none" || !is_mesh_name(cell.essid)) continue;
    const Strings values{cell.signal, cell.channel, cell.quality, cell.essid};
    // Anyone can name a cell. A tab would shift the columns, an escape would steer the terminal,
    // as would a byte 0x9b on a console that reads Latin-1, and a line break lets the name supply
    // the other values too.
    const auto text = join(values, "");
    if (printable(text) != text) continue;
    lines.push_back(join(values, "\t"));
  }
  return sorted_numerically(lines);
}

Strings get_potential_quelmar_scan_results_for_device(std::string_view radio) {
  return list_mesh_cells(parse_cells(run_iwinfo_scan(radio)));
}

bool run_wifi_tool(std::optional<std::string_view> command,
                   std::optional<std::string_view> device) {
  if (command == "quality") show_signal(device.value_or("wlan0"));
  if (command == "list-networks") {
    print(join_lines(get_potential_quelmar_scan_results_for_device(device.value_or("radio0"))));
  } else if (is_in_list(command.value_or("help"), "help --help")) {
    print(usage() + '\n');
  } else {
    print_error(usage());
    return false;
  }
  return true;
}

}  // namespace qm
