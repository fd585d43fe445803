#include "network/zones.h"

#include "network/devices.h"
#include "network/interfaces.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

class Zones : public NodeTest {
 protected:
  Zones() {
    put("/etc/config/network", R"(
      config interface loopback
      config interface wan
        option ifname 'eth1:1 none'
      config interface lan
        option type bridge
        option ifname eth0.1
      config interface qm_eth_0
        option ifname none)");
    put("/etc/config/firewall", R"(
      config zone
        option name lan
        list network lan
      config zone
        option name wan
      config zone
        option name raw
        list device tap0
      config zone mesh
        option name qm_mesh
        option network 'qm_eth_0 other')");
    for (const char* port : {"wlan0", "eth0.1"}) {
      put(concat({"/sys/devices/virtual/net/br-lan/brif/", port}), "");
    }
    stand_in("ubus", R"(cat "$IPKG_INSTROOT/status/${2##*.}")");
    put("/status/lan", R"({"device": "br-lan",
      "ipv4-address": [{"address": "172.16.0.1", "mask": 24}],
      "ipv6-address": [{"address": "fd00::1", "mask": 64}]})");
    put("/status/wan", R"({"ipv4-address": [{"address": "10.0.0.2", "mask": 8}]})");
  }

  static void set_links(std::string_view bridge_state, std::string_view port_state) {
    stand_in("ip", concat({"echo '1: br-lan: <UP> state ", bridge_state, " group default\n",
                           "2: wlan0: <UP> state ", port_state, " group default\n",
                           "3: eth2: <UP> state UP group default'"}));
  }
};

TEST_F(Zones, AnswerQueries) {
  const std::pair<Strings, const char*> cases[] = {
      {{"get_zone_interfaces", "qm_mesh"}, "qm_eth_0\nother\n"},
      {{"get_zone_interfaces", "wan"}, "wan\n"},
      {{"get_zone_interfaces", "raw"}, ""},
      {{"get_zone_interfaces", "missing"}, ""},
      {{"get_zone_raw_devices", "raw"}, "tap0\n"},
      {{"get_zone_of_interface", "other"}, "qm_mesh"},
      {{"get_zone_of_device", "br-lan"}, "lan\n"},
      {{"get_zone_of_device", "wlan0"}, "lan\n"},
      {{"get_zone_of_device", "tap0"}, ""},
      {{"get_device_of_interface", "lan"}, "br-lan\n"},
      {{"get_device_of_interface", "wan"}, "eth1\n"},
      {{"get_device_of_interface", "qm_eth_0"}, ""},
      {{"get_subdevices_of_interface", "lan"}, "eth0.1\nwlan0\n"},
      {{"get_current_addresses_of_network", "lan"}, "172.16.0.1/24\nfd00::1/64\n"},
      {{"get_current_addresses_of_network", "missing"}, ""},
      {{"get_all_network_interfaces"}, "lan\nqm_eth_0\nwan\n"}};
  for (const auto& [arguments, output] : cases) {
    EXPECT_EQ(output_of(arguments), output) << join(arguments, " ");
  }
  EXPECT_TRUE(is_device_in_zone("wlan0", "lan"));
  EXPECT_FALSE(is_device_in_zone("br-lan", "lan"));
  EXPECT_FALSE(is_device_in_zone("tap0", "raw"));
}

TEST_F(Zones, ABridgeIsUpOnlyWithOneOfItsPorts) {
  set_links("UP", "UP");
  EXPECT_TRUE(is_interface_up("lan"));
  EXPECT_FALSE(is_interface_up("qm_eth_0"));
  set_links("DOWN", "UP");
  EXPECT_FALSE(is_interface_up("lan"));
  set_links("UP", "UNKNOWN");
  EXPECT_FALSE(is_interface_up("lan"));
}

TEST_F(Zones, AMacHasItsFirstAddress) {
  put("/proc/net/arp",
      "10.0.0.9 0x1 0x2 02:01 * eth0\n10.0.0.1 0x1 0x2 02:011 * eth0\n"
      "10.0.0.5 0x1 0x2 02:01 * eth1\n");
  EXPECT_EQ(get_ipv4_of_mac("02:01"), "10.0.0.5");
  EXPECT_EQ(get_ipv4_of_mac("02:02"), std::nullopt);
}

TEST_F(Zones, MembersComeAndGo) {
  for (int run = 0; run < 2; ++run) add_interface_to_zone("lan", "guest");
  EXPECT_THAT(get_zone_interfaces("lan"), ElementsAre("lan", "guest"));
  EXPECT_TRUE(del_interface_from_zone("qm_mesh", "qm_eth_0"));
  EXPECT_THAT(get_zone_interfaces("qm_mesh"), ElementsAre("other"));
  EXPECT_TRUE(answer_of({"add_interface_to_zone", "missing", "lan"}));
  EXPECT_FALSE(answer_of({"del_interface_from_zone", "missing", "lan"}));
}

TEST_F(Zones, ADeletedZoneTakesAlongAllThatNamesIt) {
  for (const char* type : {"forwarding", "redirect", "rule"}) {
    uci_add_section("firewall", type, {{"src", "wan"}, {"dest", "wan"}});
    uci_add_section("firewall", type, {{"src", "lan"}, {"dest", "wan"}});
    uci_add_section("firewall", type, {{"src", "wan"}});
    uci_add_section("firewall", type, {{"src", "lan"}, {"name", "wan"}});
  }
  uci_commit("firewall");
  delete_firewall_zone("wan");
  uci_commit("firewall");
  EXPECT_FALSE(find_zone("wan"));
  EXPECT_EQ(uci_sections("firewall", "", {{"src", "lan"}, {"name", "wan"}}).size(), 3U);
  EXPECT_EQ(uci_sections("firewall").size(), 6U);
}

TEST_F(Zones, MasqueradingFollowsTheAddressesAndIsAppliedEveryTime) {
  for (int run = 0; run < 2; ++run) output_of({"update_quelmar_zone_masquerading"});
  EXPECT_EQ(uci_get("firewall.mesh.masq_src"), "10.0.0.2/8 172.16.0.1/24 fd00::1/64");
  EXPECT_EQ(uci_get("firewall.mesh.masq"), "1");
  EXPECT_THAT(applied(), ElementsAre("firewall", "firewall"));

  remove_tree("/status");
  output_of({"update_quelmar_zone_masquerading"});
  EXPECT_FALSE(uci_find("firewall.mesh.masq_src"));
  EXPECT_EQ(uci_get("firewall.mesh.masq") + uci_get("firewall.mesh.masq_allow_invalid"), "01");

  uci_delete("firewall.mesh");
  clear_records();
  output_of({"update_quelmar_zone_masquerading"});
  EXPECT_THAT(log(), ElementsAre(EndsWith("failed to find quelmar mesh zone (qm_mesh)")));
  EXPECT_THAT(applied(), IsEmpty());
}

TEST_F(Zones, OnlyANetworkThatComesUpQueuesTheSync) {
  const auto raise = [](const char* action) {
    set_environment("ACTION", action);
    run({"sh", "-c", ". \"$0\"", host_path("/etc/hotplug.d/iface/40-qm-core")});
  };
  raise("ifdown");
  EXPECT_THAT(pending_tasks(), IsEmpty());
  raise("ifup");
  raise("ifup");
  EXPECT_THAT(pending_tasks(), ElementsAre("qm-function update_mesh_interfaces"));
}

TEST_F(Zones, AFirewallReloadRunsEveryExtensionWhateverOneOfThemDoes) {
  const auto reload = [] {
    return run({"sh", "-c", ". \"$0\"", host_path("/usr/lib/quelmar/events/qm-firewall-reload")});
  };
  const auto nothing = reload();
  EXPECT_TRUE(nothing.ok());
  EXPECT_EQ(nothing.output + nothing.errors, "");

  stand_in("/etc/qm-firewall.d/20-broken", "exit 3");
  stand_in("/etc/qm-firewall.d/10-first");
  stand_in("/etc/qm-firewall.d/30-last");
  EXPECT_TRUE(reload().ok());
  EXPECT_THAT(calls(), ElementsAre("/etc/qm-firewall.d/10-first", "/etc/qm-firewall.d/20-broken",
                                   "/etc/qm-firewall.d/30-last"));
}

}  // namespace
}  // namespace qm
