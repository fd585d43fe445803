/*
 * Writes an `ifaces` line for the kernel's network interfaces, apart from the loopback device and
 * those that are down without being a bridge with ports. `dump_interfaces` fetches the device list
 * and olsrd's interfaces once, and `dump_interface` adds what sysfs, the configuration, the DHCP
 * forwarder and the radio tell about each one. The helpers append straight to the line, so the
 * order of their calls is the order of the members.
 */
#include "status/interface_lines.h"

#include "network/devices.h"
#include "network/iwinfo.h"
#include "network/zones.h"
#include "routing/txtinfo.h"
#include "runtime/config_store.h"
#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm {
namespace {

constexpr std::string_view INTERFACES_DIR = "/sys/class/net";
constexpr std::string_view BRIDGE_PREFIX = "br-";

// The order here is the order of the members. A listing of the directory would not do instead,
// since another kernel may have other counters or another order, which would shift the values
// behind them.
constexpr std::string_view STATISTICS =
    "collisions rx_compressed rx_errors rx_length_errors rx_packets tx_carrier_errors tx_errors "
    "tx_packets multicast rx_crc_errors rx_fifo_errors rx_missed_errors tx_aborted_errors "
    "tx_compressed tx_fifo_errors tx_window_errors rx_bytes rx_dropped rx_frame_errors "
    "rx_over_errors tx_bytes tx_dropped tx_heartbeat_errors";

std::string entry_path(std::string_view interface, std::string_view entry) {
  return concat({INTERFACES_DIR, "/", interface, "/", entry});
}

/// A tunnel device has no link to tell of: its state stays "unknown", and only its flags tell. Any
/// flag with "UP" in its name counts, "LOWER_UP" too, as it always has in the mesh's dumps.
bool is_up(const Device& device) {
  const auto state = read_text(entry_path(device.name, "operstate"));
  return trim(state) == "up" ||
         (trim(state) == "unknown" && contains(join(device.flags, ","), "UP"));
}

void add_addresses(DumpLine& line, const Device& device) {
  Strings labels, addresses, broadcasts;
  for (const auto& address : device.addresses) {
    addresses.push_back(address.address);
    // An IPv6 address adds neither label nor broadcast. With one address of each family, `ip_addr`
    // has two items and the other lists have one, so items cannot be paired by position.
    if (address.is_ipv6) continue;
    labels.push_back(address.label);
    broadcasts.push_back(address.broadcast);
  }
  line.add_list("ip_label", labels);
  line.add_list("ip_addr", addresses);
  line.add_list("ip_broadcast", broadcasts);
}

// Turns `br-lan` into `lan` and leaves `eth0` as it is.
std::string_view without_bridge_prefix(std::string_view interface) {
  return starts_with(interface, BRIDGE_PREFIX) ? after(interface, BRIDGE_PREFIX) : interface;
}

Strings networks_on(std::string_view interface) {
  Strings names;
  for (const auto& network : uci_sections("network")) {
    if (network.get("ifname") == without_bridge_prefix(interface) &&
        network.get("proto") != "none") {
      names.push_back(network.name);
    }
  }
  return names;
}

std::string zones_of(const Strings& networks) {
  std::string zones;
  for (const auto& network : networks) {
    if (!zones.empty()) zones += ' ';
    zones += get_zone_of_interface(network);
  }
  return zones;
}

void add_dhcp_range(DumpLine& line, const Strings& networks) {
  // Of several networks on the interface, the last one decides. Without a network, without a DHCP
  // section, or with `ignore` set to "1", the three members are still written, with empty values.
  const auto range = networks.empty() ? std::nullopt : uci_section("dhcp." + networks.back());
  const bool is_served = range && range->get("ignore") != "1";
  for (const char* option : {"start", "limit", "leasetime"}) {
    line.add(concat({"dhcp_", option}), is_served ? range->get(option) : "");
  }
}

/// The servers that the DHCP forwarder's configuration lists behind the interface.
Strings forwarding_targets(std::string_view interface) {
  Strings servers;
  bool is_forwarded = false;
  for (const auto& line : read_lines("/etc/dhcp-fwd.conf")) {
    auto words = split_words(line);
    // Three words make the indexes below valid for blank and short lines, and further words do not
    // matter.
    words.resize(3);
    // The flag stays set to the end of the file, so servers count only when they are listed below
    // the interface's own line.
    if (words[0] == "if" && words[1] == interface && words[2] == "true") is_forwarded = true;
    if (is_forwarded && words[0] == "server" && words[1] == "ip") servers.push_back(words[2]);
  }
  return servers;
}

void add_statistics(DumpLine& line, std::string_view interface) {
  for (const auto& counter : split_words(STATISTICS)) {
    line.add("ifstat_" + counter, read_text(entry_path(interface, "statistics/" + counter)));
  }
}

/// Peers get the text indented as the tool prints it.
std::string indented_encryption(const WirelessInfo& radio) {
  for (const auto& line : radio.lines) {
    if (nth_word(line, 1) == "Encryption:") {
      // Only the indentation comes from the tool's line, as the text in front of the label. The
      // value is the one already parsed.
      return concat({before(line, "Encryption:"), radio.encryption});
    }
  }
  return {};
}

void add_wireless(DumpLine& line, std::string_view interface) {
  const bool is_wireless = is_directory(entry_path(interface, "wireless"));
  // An interface without a radio, or one that yields no information, goes on with a default
  // record, so that all the members below are still written.
  auto radio = (is_wireless ? get_wireless_info(interface) : std::nullopt).value_or(WirelessInfo());
  // A client that is not associated has the channel "unknown".
  if (is_wireless && !consists_of(radio.channel, DIGITS)) radio.channel = radio.frequency = "0";
  // Only the first word of the name is kept: `Free Mesh` is dumped as `Free`.
  line.add("wlan_essid", nth_word(radio.essid, 1));
  line.add("wlan_apmac", radio.access_point);
  line.add("wlan_type", radio.type);
  line.add("wlan_hwmode", radio.hardware_modes);
  line.add("wlan_mode", radio.mode);
  line.add("wlan_channel", radio.channel);
  line.add("wlan_freq", radio.frequency);
  line.add("wlan_txpower", radio.tx_power);
  line.add("wlan_signal", radio.signal);
  // Peers know the noise only beside a signal.
  line.add("wlan_noise", radio.signal == "unknown" ? "" : radio.noise);
  line.add("wlan_bitrate", radio.bit_rate);
  line.add("wlan_crypt", indented_encryption(radio));
  line.add("wlan_vaps", radio.supports_vaps);
}

/// Empty for an interface that gets no line.
std::string dump_interface(const DumpStamp& stamp, const Device& device, bool runs_olsr) {
  const auto& name = device.name;
  const auto ports = list_directory(entry_path(name, "brif"));
  // Only a bridge has entries in `brif`, so a bridge with ports gets its line even while it is
  // down. Other interfaces must be up.
  if (name == "lo" || (ports.empty() && !is_up(device))) return {};

  const auto networks = networks_on(name);
  auto zoned_networks = networks;
  // A bridge is also looked up under its own name, so `br-lan` adds the network `lan`. This
  // affects the zones only; `qm_networks` and the DHCP range use the list without it.
  if (!ports.empty()) zoned_networks.emplace_back(without_bridge_prefix(name));

  DumpLine line("ifaces", stamp);
  line.add("if_name", name);
  line.add_list("if_type_bridge", ports);
  // The kernel provides this entry only while the interface is a port of a bridge.
  line.add_flag("if_type_bridgedif", file_exists(entry_path(name, "brport/bridge")));
  line.add("if_hwaddr", read_text(entry_path(name, "address")));
  add_addresses(line, device);
  line.add_list("qm_networks", networks);
  line.add("qm_zones", zones_of(zoned_networks));
  line.add_flag("qm_olsr", runs_olsr);
  add_dhcp_range(line, networks);
  line.add_list("dhcp_fwd", forwarding_targets(name));
  add_statistics(line, name);
  add_wireless(line, name);
  return line.finish();
}

}  // namespace

std::string dump_interfaces(const DumpStamp& stamp) {
  Strings olsr_devices;
  // A failure to ask olsrd is not to cost the whole dump: the list then stays empty, and each line
  // says "0" for `qm_olsr`.
  succeeds([&] {
    for (const auto& interface : get_olsr_interfaces()) olsr_devices.push_back(interface.device);
  });
  const auto devices = list_devices();
  std::string lines;
  for (const auto& name : list_directory(INTERFACES_DIR)) {
    const auto* listed = find_device(devices, name);
    // The directory decides which interfaces are considered. One that the device list lacks goes
    // on with an empty record, which needs its name set, since the sysfs paths are built from it.
    auto device = listed != nullptr ? *listed : Device();
    device.name = name;
    lines += dump_interface(stamp, device, has_item(olsr_devices, name));
  }
  return lines;
}

}  // namespace qm
