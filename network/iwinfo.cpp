/*
 * Turns the printed output of `iwinfo` into records, with the parsing kept apart from the running
 * of the tool. Each parser consumes the output line by line. For devices and cells, a line with
 * "ESSID:" at a fixed word opens a record and the lines after it fill in the last one opened; for
 * stations, lines are counted and packet counters collected.
 */
#include "network/iwinfo.h"

#include "runtime/process.h"

namespace qm {
namespace {

/// The word behind a label, which may stand anywhere in the line.
void take_value(std::string& value, std::string_view line, std::string_view label) {
  // A line without the label leaves the value alone, so one record can be gathered from many
  // lines.
  if (contains(line, label)) value = nth_word(after(line, label), 1);
}

void add_detail(WirelessInfo& info, std::string_view line) {
  // The leading blank keeps a label from matching the end of a longer word.
  take_value(info.access_point, line, " Access Point:");
  take_value(info.mode, line, " Mode:");
  take_value(info.channel, line, " Channel:");
  take_value(info.tx_power, line, " Tx-Power:");
  take_value(info.signal, line, " Signal:");
  take_value(info.noise, line, " Noise:");
  take_value(info.bit_rate, line, " Bit Rate:");
  take_value(info.type, line, " Type:");
  take_value(info.hardware_modes, line, " HW Mode(s):");
  take_value(info.supports_vaps, line, " Supports VAPs:");
  if (contains(line, " Channel:")) {
    // For "Channel: 36 (5.180 GHz)" this takes "5.180".
    info.frequency = nth_word(after(after(line, " Channel:"), "("), 1);
  }
  // The description can have several words, so take_value, which keeps one, would cut it short.
  if (contains(line, " Encryption:")) info.encryption = trim(after(line, " Encryption:"));
}

std::string packets_in(std::string_view line) {
  return std::string(last_word(before(line, " Pkts")));
}

}  // namespace

WirelessInfos parse_wireless_infos(std::string_view output) {
  WirelessInfos infos;
  while (!output.empty()) {
    const auto line = take_line(output);
    if (nth_word(line, 2) == "ESSID:") {
      // Anyone can choose a network's name, so no label is looked for in this line.
      auto& info = infos.emplace_back();
      info.device = nth_word(line, 1);
      info.essid = replace_all(trim(after(line, "ESSID:")), "\"", "");
    } else if (infos.empty() || trim(line).empty()) {
      // Skips blank lines and whatever precedes the first device; infos.back() below needs a
      // record to exist.
      continue;
    } else {
      add_detail(infos.back(), line);
    }
    infos.back().lines.emplace_back(line);
  }
  return infos;
}

WirelessInfos list_wireless_infos() { return parse_wireless_infos(query({"iwinfo"})); }

std::optional<WirelessInfo> get_wireless_info(std::string_view device) {
  auto infos = parse_wireless_infos(query({"iwinfo", std::string(device), "info"}));
  if (infos.empty()) return std::nullopt;
  return std::move(infos.front());
}

Stations parse_stations(std::string_view output) {
  Stations stations;
  while (!output.empty()) {
    const auto line = take_line(output);
    // A station's line starts with its MAC address, hence with a hex digit, while its detail lines
    // are indented.
    if (consists_of(line.substr(0, 1), HEX_DIGITS)) ++stations.count;
    if (!contains(line, " Pkts")) continue;
    if (is_in_list("RX:", line)) stations.received_packets.push_back(packets_in(line));
    if (is_in_list("TX:", line)) stations.sent_packets.push_back(packets_in(line));
  }
  return stations;
}

Stations get_stations(std::string_view device) {
  return parse_stations(query({"iwinfo", std::string(device), "assoclist"}));
}

Cells parse_cells(std::string_view output) {
  Cells cells;
  while (!output.empty()) {
    const auto line = take_line(output);
    if (nth_word(line, 1) == "ESSID:") {
      // What the tool leaves out for a cell is taken to be as for the one before.
      auto cell = cells.empty() ? Cell() : cells.back();
      cell.essid = before(after(line, "\""), "\"");
      cells.push_back(cell);
    } else if (!cells.empty()) {
      take_value(cells.back().signal, line, "Signal:");
      take_value(cells.back().channel, line, "Channel:");
      // Cutting the line at the slash turns "Quality: 55/70" into "55".
      take_value(cells.back().quality, before(line, "/"), "Quality:");
      take_value(cells.back().encryption, line, "Encryption:");
    }
  }
  return cells;
}

}  // namespace qm
