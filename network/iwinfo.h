// What the platform's `iwinfo` tells about wireless devices, their stations and the cells in reach.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm {

/// One device's status. A value is the tool's own word, such as "unknown"; empty when it is
/// missing.
struct WirelessInfo {
  std::string device;
  /// Without its quotes; it may hold blanks.
  std::string essid;
  std::string access_point;
  /// "Master", "Client", "Ad-Hoc", ...
  std::string mode;
  std::string channel;
  /// In GHz, without its parenthesis.
  std::string frequency;
  std::string tx_power;
  std::string signal;
  std::string noise;
  std::string bit_rate;
  /// All that follows the label.
  std::string encryption;
  std::string type;
  std::string hardware_modes;
  std::string supports_vaps;
  /// The device's non-empty lines as the tool printed them, for those who show them.
  Strings lines;
};
using WirelessInfos = std::vector<WirelessInfo>;

/// From the output of `iwinfo` or of `iwinfo <device> info`.
WirelessInfos parse_wireless_infos(std::string_view output);

/// All wireless devices; none without wireless hardware.
WirelessInfos list_wireless_infos();

/// Nothing when the device is not a wireless one.
std::optional<WirelessInfo> get_wireless_info(std::string_view device);

/// A device's associated stations, with one packet counter for each in both directions.
struct Stations {
  std::size_t count = 0;
  Strings received_packets;
  Strings sent_packets;
};

/// From the output of `iwinfo <device> assoclist`.
Stations parse_stations(std::string_view output);
Stations get_stations(std::string_view device);

struct Cell {
  std::string essid;
  /// In dBm.
  std::string signal;
  std::string channel;
  std::string quality;
  /// The first word: "none" for an open cell.
  std::string encryption;
};
using Cells = std::vector<Cell>;

/// From the output of `iwinfo <device> scan`. A hidden cell has an empty name.
Cells parse_cells(std::string_view output);

}  // namespace qm
