/*
 * Runs two uci-defaults scripts on prepared configuration and compares the UCI sections they leave
 * behind. The fixture installs the platform's own network, firewall and dhcp configuration and
 * replaces /sbin/wifi, so a test decides which radios are detected by giving that program another
 * script. What was applied is checked along with the values, because a script may change a
 * configuration without activating it.
 */
#include "network/zones.h"
#include "site.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

class NetworkSetUp : public NodeTest {
 protected:
  NetworkSetUp() {
    for (const char* package : {"network", "firewall", "dhcp"}) {
      install_from_platform(concat({"/etc/config/", package}));
    }
    stand_in("/sbin/wifi");
  }

  static bool configure() { return run({"/etc/uci-defaults/25-qm-configure-network"}).ok(); }

  /// A section's options as "<option>=<value>", sorted.
  static std::string options_of(std::string_view path) {
    Strings options;
    const auto section = uci_section(path).value();
    for (const auto& option : section.options) {
      options.push_back(option.name + "=" + join(option.values, ","));
    }
    // Sorting makes the comparisons independent of the order in which a script sets the options.
    return join(sorted(options), " ");
  }
};

TEST_F(NetworkSetUp, EachInterfaceGetsANetworkAndItsOwnRadioTheBandsSettings) {
  put("/detected", R"(
    config wifi-device radio0
      option hwmode 11g
      option disabled 1
    config wifi-device radio1
      option hwmode 11a
      option disabled 1
    config wifi-iface
      option device radio1
    config wifi-iface
      option device radio0)");
  // The radios appear only once the script under test calls this program, as in a real detection.
  // The prepared interfaces name radio1 before radio0, which shows that networks are numbered by
  // interface section and not by radio.
  stand_in("/sbin/wifi", R"(cp "$IPKG_INSTROOT/detected" "$IPKG_INSTROOT/etc/config/wireless")");
  ASSERT_TRUE(configure());

  EXPECT_EQ(uci_get("network.lan.ipaddr"), "172.16.0.1");
  // The option "disabled" must be gone, or the radio would stay off.
  EXPECT_EQ(options_of("wireless.radio1"), "channel=36 country=DE hwmode=11a");
  EXPECT_EQ(options_of("wireless.radio0"), "channel=1 country=DE hwmode=11g");
  EXPECT_EQ(options_of("wireless.@wifi-iface[0]"),
            concat({"device=radio1 ifname=wlan0 isolate=1 mode=ap network=qm_wifi_0 ssid=",
                    site::WIFI_SSID_5GHZ}));
  EXPECT_EQ(options_of("wireless.@wifi-iface[1]"),
            concat({"bssid=02:ca:ff:ee:ba:be device=radio0 ifname=wlan1 mode=adhoc ",
                    "network=qm_wifi_1 ssid=", site::WIFI_SSID}));
  // The address fits the id 39.127 at position 3 of the zone's networks, counted from 0: 3 * 10 +
  // 39 = 69.
  EXPECT_EQ(options_of("network.qm_eth_1"),
            "defaultroute=0 ifname=none ipaddr=192.168.69.127 netmask=255.255.0.0 peerdns=0 "
            "proto=static");
  EXPECT_EQ(options_of("dhcp.qm_wifi_1"), "dynamicdhcp=0 ignore=1 interface=qm_wifi_1");
  EXPECT_EQ(options_of(find_zone("qm_mesh").value().path),
            "forward=REJECT input=ACCEPT name=qm_mesh "
            "network=qm_wifi_0,qm_wifi_1,qm_eth_0,qm_eth_1 output=ACCEPT");
  EXPECT_EQ(uci_sections("firewall", "forwarding", {{"dest", "qm_mesh"}}).size(), 2U);
  EXPECT_THAT(applied(), ElementsAre("dhcp", "firewall", "network", "wireless"));

  // A second run must find nothing to change, so the records of the first are dropped before it.
  clear_records();
  ASSERT_TRUE(configure());
  EXPECT_THAT(applied(), IsEmpty());
}

TEST_F(NetworkSetUp, WithoutRadiosACablePortComesFirstAndTheOperatorsChoicesStay) {
  put("/etc/config/qm-core", "config settings settings\noption qm_id 2.3\n");
  uci_set("network.lan.ipaddr", "10.0.0.1");
  ASSERT_TRUE(configure());
  // With no radio networks ahead of it, the cable port has position 0, and the id 2.3 appears
  // unshifted: 0 * 10 + 2 = 2.
  EXPECT_EQ(uci_get("network.qm_eth_0.ipaddr"), "192.168.2.3");
  EXPECT_EQ(uci_get("network.lan.ipaddr"), "10.0.0.1");
}

TEST_F(NetworkSetUp, AFailedDetectionOfRadiosIsTriedAgain) {
  stand_in("/sbin/wifi", "exit 1");
  // The exit status matters: OpenWrt deletes a uci-defaults script that succeeds and keeps one
  // that fails for the next boot. No network may be left half configured until then.
  EXPECT_FALSE(configure());
  EXPECT_FALSE(uci_find("network.qm_eth_0"));
  EXPECT_THAT(applied(), IsEmpty());
}

TEST_F(NetworkSetUp, OnlyAnAccessPointThatChoosesIts5GhzChannelGetsAList) {
  std::string wireless;
  // The words are name, hwmode, channel, mode and an optional chanlist. Radios b to e each differ
  // from a in one respect, so each rules out one condition.
  for (const char* radio :
       {"a 11a auto ap", "b 11a 100 ap", "c 11g auto ap", "d 11a auto sta", "e 11a auto ap 36"}) {
    wireless += concat({"config wifi-device ", nth_word(radio, 1), "\noption htmode VHT80",
                        "\noption hwmode ", nth_word(radio, 2), "\noption channel ",
                        nth_word(radio, 3), "\noption chanlist '", nth_word(radio, 5), "'",
                        "\nconfig wifi-iface\noption device ", nth_word(radio, 1), "\noption mode ",
                        nth_word(radio, 4), "\n"});
  }
  put("/etc/config/wireless", wireless);
  ASSERT_TRUE(run({"/etc/uci-defaults/60-qm-hostapd-channel-whitelist"}).ok());

  Strings lists;
  for (const auto& radio : uci_sections("wireless", "wifi-device")) {
    lists.push_back(radio.get("htmode") + radio.get("chanlist"));
  }
  // Only the first radio changes: its width drops to VHT20, and one of four indoor channels
  // precedes the ranges, which leave out 120 to 128. "VHT8036" is the untouched VHT80 followed by
  // the existing list "36".
  EXPECT_THAT(lists, ElementsAre(::testing::MatchesRegex("VHT20(36|40|44|48) 100-116 132-140"),
                                 "VHT80", "VHT80", "VHT80", "VHT8036"));
  // The new values are committed but not applied, so the script itself triggers no reload.
  EXPECT_FALSE(uci_has_changes("wireless"));
  EXPECT_THAT(applied(), IsEmpty());
}

}  // namespace
}  // namespace qm
