// The kernel's network devices, as `ip` and /sys describe them. A failed query is an empty answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

/// One line "inet" or "inet6" of a device's address listing.
struct DeviceAddress {
  bool is_ipv6 = false;
  /// With its prefix length, except on a point-to-point link.
  std::string address;
  /// The line's fourth word: the broadcast address, the peer, or else the scope.
  std::string broadcast;
  /// The line's last word, which for IPv4 is the label.
  std::string label;
};

struct Device {
  /// Without the "@<parent>" of a VLAN or a veth.
  std::string name;
  /// What stands between the angle brackets, such as "UP" and "LOWER_UP".
  Strings flags;
  /// "UP", "DOWN", "UNKNOWN", ...
  std::string state;
  std::string mac;
  std::vector<DeviceAddress> addresses;
};
using Devices = std::vector<Device>;

/// From the output of `ip address show` or of `ip link show`.
Devices parse_devices(std::string_view listing);

/// All devices with their addresses, in the kernel's order, with one process.
QM_EXPORT Devices list_devices();

/// Null when there is none of that name.
const Device* find_device(const Devices& devices, std::string_view name);

/// A bridge's ports in the kernel's order; nothing when the device is no bridge.
std::optional<Strings> get_bridge_ports(std::string_view device);

/// From the kernel's neighbour table; of several addresses the first in byte order.
QM_EXPORT std::optional<std::string> get_ipv4_of_mac(std::string_view mac);

}  // namespace qm
