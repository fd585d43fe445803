/*
 * Writes a node's first configuration: the local addresses, the firewall zone of the mesh, and one
 * mesh network for each wireless interface plus two wired ones. `configure_network` runs these
 * steps in turn and then applies the four configurations together. Each step first looks for a
 * sign that its settings are already in place or were changed, and then leaves them alone.
 * `restrict_automatic_channels` stands apart and commits its own changes.
 */
#include "network/first_boot.h"

#include "network/channels.h"
#include "network/interfaces.h"
#include "network/node_id.h"
#include "network/zones.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/dict_file.h"
#include "runtime/process.h"
#include "runtime/random.h"

namespace qm {
namespace {

constexpr std::string_view OPENWRT_DEFAULT_LOCAL_IP = "192.168.1.1";

/// All outdoor channels but those of the weather radars.
constexpr std::string_view OUTDOOR_CHANNELS = "100-116 132-140";

/// The platform's default lies within the mesh's addresses.
void configure_local_network() {
  if (uci_get(network_option(NETWORK_LOCAL, "ipaddr")) != OPENWRT_DEFAULT_LOCAL_IP) return;
  uci_set_options(concat({"network.", NETWORK_LOCAL}),
                  {{"ipaddr", get_qm_core_default("lan_ipaddr")},
                   {"netmask", get_qm_core_default("lan_netmask")}});
}

void configure_quelmar_zone() {
  const std::string mesh(ZONE_MESH);
  // The forwarding from the mesh to itself is the marker. While it is missing the settings are
  // written again, and a zone that already exists is reused so that no second one appears.
  if (find_first_uci_section("firewall", "forwarding", {{"src", mesh}, {"dest", mesh}})) return;
  const auto zone = find_zone(mesh);
  // The node has no private services to hide, but the networks behind it have.
  uci_set_options(
      zone ? zone->path : uci_add_section("firewall", "zone"),
      {{"name", mesh}, {"input", "ACCEPT"}, {"output", "ACCEPT"}, {"forward", "REJECT"}});
  add_zone_forward(ZONE_LOCAL, mesh);
  // This one comes last because it marks the work as done.
  add_zone_forward(mesh, mesh);
}

void configure_olsr_single_interface(const std::string& network, const std::string& device,
                                     int position) {
  const auto address = get_mesh_address(get_node_id(), position);
  // Setting a section's path to a type creates the named section, which must exist before its
  // options can be set.
  uci_set("network." + network, "interface");
  uci_set_options("network." + network, {{"proto", "static"},
                                         {"ifname", device},
                                         {"netmask", get_qm_core_default("qm_netmask")},
                                         {"defaultroute", "0"},
                                         {"peerdns", "0"},
                                         {"ipaddr", address}});
  uci_set("dhcp." + network, "dhcp");
  // These options keep the DHCP server from handing out addresses on the mesh network.
  uci_set_options("dhcp." + network,
                  {{"interface", network}, {"dynamicdhcp", "0"}, {"ignore", "1"}});
  add_interface_to_zone(ZONE_MESH, network);
}

void configure_olsr_radio(const UciSection& interface, const std::string& network,
                          const std::string& device) {
  const auto radio = "wireless." + interface.get("device");
  // A mode such as "11a" selects the defaults whose keys end in "_5ghz", for example
  // "wifi_ssid_5ghz", while "11g" selects the plain keys.
  const bool is_5ghz = contains(uci_get(radio + ".hwmode"), "a");
  const auto band_default = [is_5ghz](std::string_view key) {
    return get_qm_core_default(concat({key, is_5ghz ? "_5ghz" : ""}));
  };
  uci_set_options(interface.path, {{"network", network},
                                   {"ifname", device},
                                   {"ssid", band_default("wifi_ssid")},
                                   {"mode", band_default("wifi_mode")}});
  if (is_5ghz) {
    uci_set(interface.path_of("isolate"), "1");
  } else if (const auto bssid = get_qm_core_default("wifi_bssid"); !bssid.empty()) {
    uci_set(interface.path_of("bssid"), bssid);
  }
  uci_set_options(radio, {{"country", get_qm_core_default("wifi_country")},
                          {"channel", band_default("wifi_channel")}});
  // A radio stays off while this option is set.
  uci_delete(radio + ".disabled");
}

void configure_olsr_interfaces() {
  const auto marker = uci_section("network.qm_eth_0");
  // A section without options does not count as configured.
  if (marker && !marker->options.empty()) return;
  // The tool writes sections for the radios it detects, so it has to run before the loop below
  // reads them.
  Command({"/sbin/wifi", "config"}).check();
  // Counts on from the wireless to the wired networks, so that each gets a position of its own:
  // two wireless interfaces take 0 and 1, and the wired networks take 2 and 3. The number also
  // forms the names, which is why it is raised only after both are built.
  int position = 0;
  for (const auto& interface : uci_sections("wireless", "wifi-iface")) {
    const auto network = format("qm_wifi_%d", position);
    const auto device = format("wlan%d", position);
    configure_olsr_single_interface(network, device, position++);
    configure_olsr_radio(interface, network, device);
  }
  configure_olsr_single_interface("qm_eth_0", "none", position);
  configure_olsr_single_interface("qm_eth_1", "none", position + 1);
}

bool is_access_point(const UciSection& radio) {
  // An interface refers to its radio by the name of the radio's section.
  return find_first_uci_section("wireless", "wifi-iface", {{"device", radio.name}, {"mode", "ap"}})
      .has_value();
}

}  // namespace

void configure_network() {
  configure_local_network();
  configure_quelmar_zone();
  configure_olsr_interfaces();
  apply_changes({"network", "wireless", "dhcp", "firewall"});
}

void restrict_automatic_channels() {
  const UciSettings automatic_5ghz{{"hwmode", "11a"}, {"channel", std::string(AUTOMATIC_CHANNEL)}};
  for (const auto& radio : uci_sections("wireless", "wifi-device", automatic_5ghz)) {
    // A list that is already there is kept, so the random draw below is not repeated for a radio
    // that has one.
    if (!radio.get("chanlist").empty() || !is_access_point(radio)) continue;
    // One indoor channel, drawn so that neighbours differ, is left when radar blocks all others.
    const auto indoor_channel = 36 + 4 * get_random(4);
    // A draw of 2, for example, gives channel 44 and the list "44 100-116 132-140".
    uci_set(radio.path_of("chanlist"), concat({decimal(indoor_channel), " ", OUTDOOR_CHANNELS}));
    // A channel 80 MHz wide spans four neighbouring channels of 20 MHz, but the list contains only
    // one indoor channel.
    if (radio.get("htmode") == "VHT80") uci_set(radio.path_of("htmode"), "VHT20");
    uci_commit("wireless");
  }
}

}  // namespace qm
