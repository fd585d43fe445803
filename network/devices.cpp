/*
 * Turns the text of the `ip` tool and of the kernel's files into device records and answers to
 * lookups. `parse_devices` goes through a listing once: a numbered line starts a device, and the
 * lines below it add details to the device started last. Nothing is cached, so `list_devices` runs
 * the tool on each call.
 */
#include "network/devices.h"

#include "runtime/files.h"
#include "runtime/process.h"

namespace qm {
namespace {

/// From "2: eth0@if7: <BROADCAST,UP> mtu 1500 state UP ...".
Device parse_device_heading(std::string_view line) {
  Device device;
  device.name = before(trim_end(nth_word(line, 2), ":"), "@");
  device.flags = split_words(trim(nth_word(line, 3), "<>"), ",");
  device.state = nth_word(after(line, " state "), 1);
  return device;
}

void add_detail(Device& device, std::string_view line) {
  const auto kind = nth_word(line, 1);
  if (starts_with(kind, "link/")) {
    device.mac = nth_word(line, 2);
  } else if (kind == "inet" || kind == "inet6") {
    auto& address = device.addresses.emplace_back();
    address.is_ipv6 = kind == "inet6";
    address.address = nth_word(line, 2);
    address.broadcast = nth_word(line, 4);
    address.label = last_word(line);
  }
}

}  // namespace

Devices parse_devices(std::string_view listing) {
  Devices devices;
  while (!listing.empty()) {
    const auto line = take_line(listing);
    // An IPv6 line has colons too, but what stands before its first one is no number.
    if (consists_of(before(line, ":"), DIGITS)) {
      devices.push_back(parse_device_heading(line));
    } else if (!devices.empty()) {
      add_detail(devices.back(), line);
    }
  }
  return devices;
}

Devices list_devices() { return parse_devices(query({"ip", "address", "show"})); }

// The pointer leads into `devices`, so it is valid only while that list lives and is not changed.
const Device* find_device(const Devices& devices, std::string_view name) {
  for (const auto& device : devices) {
    if (device.name == name) return &device;
  }
  return nullptr;
}

std::optional<Strings> get_bridge_ports(std::string_view device) {
  const auto ports = concat({"/sys/devices/virtual/net/", device, "/brif"});
  if (!is_directory(ports)) return std::nullopt;
  return list_directory(ports);
}

std::optional<std::string> get_ipv4_of_mac(std::string_view mac) {
  Strings addresses;
  for (const auto& line : read_lines("/proc/net/arp")) {
    // The fourth column holds the hardware address. The comparison is exact, so upper and lower
    // case letters differ.
    if (nth_word(line, 4) == mac) addresses.emplace_back(nth_word(line, 1));
  }
  if (addresses.empty()) return std::nullopt;
  return sorted(addresses).front();
}

}  // namespace qm
