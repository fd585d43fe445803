#include "routing/olsr2/interface_sync.h"
#include "routing/olsr2/name_map.h"
#include "site.h"
#include "tests/routing/routing_test.h"
#include "tests/runtime/race.h"
#include "tests/support/fake_daemon.h"

namespace qm {
namespace {

class Olsr2Test : public RoutingTest {
 protected:
  Olsr2Test() { install("qm-olsr2"); }

  static void set_devices(const std::vector<std::pair<const char*, const char*>>& macs) {
    std::string listing;
    for (const auto& [name, mac] : macs) {
      listing +=
          format("2: %s: <UP> mtu 1500\n    link/ether %s brd ff:ff:ff:ff:ff:ff\n", name, mac);
    }
    stand_in_for_ip(concat({"*) printf %s '", listing, "' ;;"}));
  }

  static void set_active(bool active) {
    put("/etc/config/qm-core",
        concat({"config modules modules\n", active ? "list enabled qm-olsr2\n" : ""}));
  }

  static void serve_directory(std::string_view json) {
    stand_in("wget", concat({"printf %s '", json, "'"}));
  }
};

TEST_F(Olsr2Test, AddressesAreMadeFromMacsAndShortened) {
  const auto convert = [](Strings arguments) {
    arguments.insert(arguments.begin(), {"convert_mac_to_eui64_address", "fd00:0001:2:3"});
    return call(arguments).output;
  };
  EXPECT_EQ(convert({"02:00:5e:10:00:a0"}), "fd00:1:2:3:0000:5eff:fe10:a0\n");
  EXPECT_EQ(convert({"1C:2A:03:00:00:01", "0x1"}), "fd00:1:2:3:1c2a:3ff:fe00:0000\n");
  EXPECT_EQ(convert({"1c:2a:a3"}), "");
  EXPECT_EQ(convert({"1c:2a:a3:00:00:01", "mask"}), "");
  EXPECT_EQ(output_of({"shorten_ipv6_address"}, "0a:00b:0000:0c0\n1:0:2:0:0:0:3:0:0:4\n"),
            "0a:b:0000:c0\n1:0:2::3:0:0:4\n");
}

TEST_F(Olsr2Test, TheLowestUsableMacGivesTheMainAddressOnce) {
  set_devices({{"br-lan", "00:00:00:00:00:01"}, {"eth0", "00:00:00:00:00:00"}});
  const auto refusal = call({"configure_ipv6_address"});
  EXPECT_EQ(refusal.status, 1);
  EXPECT_THAT(refusal.errors, HasSubstr("MAC address"));
  EXPECT_FALSE(uci_has_changes("network"));

  set_devices({{"eth1", "1c:2a:a3:00:00:02"}, {"wlan0@if3", "1c:2a:a3:00:00:01"}});
  output_of({"configure_ipv6_address"});
  output_of({"configure_ipv6_address"});
  EXPECT_THAT(applied(), ElementsAre("network"));
  EXPECT_TRUE(uci_section("network.qm_loopback")->matches({{"proto", "static"}, {"ifname", "lo"}}));
  EXPECT_EQ(uci_get("network.qm_loopback.ip6addr"),
            concat({site::IP6_PREFIX_PERM, ":1e2a:a3ff:fe00:1/64"}));
}

TEST_F(Olsr2Test, OneInterfaceSectionFollowsTheZoneAndKeepsTheOperatorsBinding) {
  constexpr const char* ipv6_only = "-0.0.0.0/0 -::1/128 default_accept";
  output_of({"update_olsr2_interfaces"});
  const auto sections = uci_sections("olsrd2", "interface");
  ASSERT_EQ(sections.size(), 1U);
  EXPECT_EQ(sections[0].get("name"), "qm_loopback qm_wifi_0 qm_eth_0");
  EXPECT_EQ(sections[0].get("bindto"), ipv6_only);
  EXPECT_EQ(sections[0].options.size(), 2U);
  EXPECT_EQ(uci_get("olsrd2.@olsrv2[0].originator"), ipv6_only);
  EXPECT_TRUE(uci_section("olsrd2.@domain[0]")->matches({{"name", "0"}, {"table", "11"}}));

  clear_records();
  output_of({"update_olsr2_interfaces"});
  EXPECT_THAT(applied(), IsEmpty());

  set_mesh_zone("list network qm_eth_1\nlist network qm_wifi_0\n");
  uci_replace_list("olsrd2.@interface[0].bindto", {"default_accept"});
  output_of({"update_olsr2_interfaces"});
  EXPECT_EQ(uci_get("olsrd2.@interface[0].name"), "qm_loopback qm_wifi_0 qm_eth_1");
  EXPECT_EQ(uci_get("olsrd2.@interface[0].bindto"), "default_accept");
  EXPECT_THAT(applied(), ElementsAre("olsrd2"));
}

TEST_F(Olsr2Test, SyncsAtOnceKeepOneInterfaceSection) {
  put(OLSR2_UPDATE_LOCK_FILE, "");
  put("/etc/config/olsrd2", "");
  race(8, [](int) { return call({"update_olsr2_interfaces"}).status == 0; });
  const auto sections = uci_sections("olsrd2", "interface");
  ASSERT_EQ(sections.size(), 1U);
  EXPECT_EQ(sections[0].get("name"), "qm_loopback qm_wifi_0 qm_eth_0");
}

TEST_F(Olsr2Test, TheDaemonFollowsTheModule) {
  const struct {
    bool active;
    bool running;
    const char* package;
    const char* actions;
    int status;
  } cases[] = {
      {true, false, "olsrd2", "enable start", 3},
      {true, true, "olsrd2", "enable restart", 0},
      {false, true, "olsrd2", "", 0},
      {false, true, "qm-olsr2", "disable stop", 3},
      {false, false, "qm-olsr2", "disable", 0},
      {true, false, "dhcp", "", 0},
  };
  stand_in("/etc/init.d/olsrd2", "exit 3");
  for (const auto& [active, running, package, actions, status] : cases) {
    set_active(active);
    put_process(100, running ? "/usr/sbin/olsrd2" : "/usr/sbin/olsrd");
    clear_records();
    const auto outcome = run({"/usr/lib/quelmar/qm-helper", "520-qm-olsr2", "hook", package});
    EXPECT_EQ(outcome.status, status) << actions;
    EXPECT_EQ(replace_all(join(calls_with("init.d"), " "), "/etc/init.d/olsrd2 ", ""), actions);
  }
}

TEST_F(Olsr2Test, NeighboursShowTheirIpv4AddressIfTheKernelKnowsIt) {
  put("/proc/net/arp", "titles\n192.168.1.5 0x1 0x2 02:00:00:00:00:05 * wlan0\n");
  FakeDaemon olsrd2(
      OLSRD2_PORT,
      {{"nhdpinfo link",
        "wlan0 fe80::5 3 4 5 6 7 8 9 02:00:00:00:00:05 11 12 13 fd00::5 15 16 17 in 19 out 21\n"
        "eth0\tfe80::6 3 4 5 6 7 8 9 02:00:00:00:00:06 11 12 13 fd00::6 15 16 17 in 19 out 21\n"
        "e\x1b[2J fe80::7 3 4 5 6 7 8 9 02:00:00:00:00:07 11 12 13 fd00::7 15 16 17 in 19 o\x1b "
        "21\n"},
       {"olsrv2info route", "fd00::5 fe80::5 1 1\nfd00::7 fe80::5 1 2\nfd00::8 fe80::55 1 2\n"}});
  EXPECT_EQ(output_of({"get_olsr2_neighbours"}),
            "192.168.1.5 fd00::5 wlan0 out in 2\n? fd00::6 eth0 out in 0\n"
            "? fd00::7 e?[2J o? in 0\n");
  EXPECT_EQ(output_of({"get_olsr2_route_count_by_neighbour", "fe80::55"}), "1\n");
}

TEST_F(Olsr2Test, OnlyTheIpv6LineOfALinkIsANeighbour) {
  // olsrd2 answers one line for each link and address family, in the same columns.
  const auto link = [](const char* link_address, const char* originator) {
    return format(
        "wlan0\t%s\t-\t-\t-\t-\t-\t-\t-\t02:00:00:00:00:05\t-\t-\t-\t%s\t-\t-\t-\t"
        "255bit/s\t-\t255bit/s\n",
        link_address, originator);
  };
  const struct {
    const char* link_address;
    const char* originator;
    const char* shown;
  } cases[] = {
      {"fe80::5", "fd00::5", "? fd00::5 wlan0 255bit/s 255bit/s 1\n"},
      {"192.168.1.5", "-", ""},
      {"192.168.1.5", "192.168.1.5", ""},
  };
  for (const auto& [link_address, originator, shown] : cases) {
    FakeDaemon olsrd2(OLSRD2_PORT, {{"nhdpinfo link", link(link_address, originator)},
                                    {"olsrv2info route", "fd00::5 fe80::5 1 1\n"}});
    EXPECT_EQ(output_of({"get_olsr2_neighbours"}), shown) << originator;
  }
}

TEST_F(Olsr2Test, TheNameMapIsFetchedWhenOutdatedAndSurvivesABadAnswer) {
  constexpr const char* map = "AP12-34 fd00::1\n10.0.0.1 fd00::2\n";
  serve_directory(R"([{"main_ip": "192.168.12.34", "main_ipv6": "fd00::1"},
    {"main_ip": "192.168.1.2", "main_ipv6": null}, {"main_ip": null, "main_ipv6": "fd00::3"},
    {"main_ip": "a\nb", "main_ipv6": "fd00::4"}, {"main_ipv6": "fd00::2", "main_ip": "10.0.0.1"}])");
  output_of({"update_ipv6_name_map_if_outdated"});
  output_of({"update_ipv6_name_map_if_outdated"});
  EXPECT_EQ(read_text(IPV6_NAME_MAP), map);
  EXPECT_THAT(calls(), ElementsAre(EndsWith("/api/v1/accesspoint/")));

  set_modified(IPV6_NAME_MAP, now() - Minutes(362));
  serve_directory("<html>");
  output_of({"update_ipv6_name_map_if_outdated"});
  EXPECT_EQ(calls().size(), 2U);
  EXPECT_EQ(read_text(IPV6_NAME_MAP), map);
}

TEST_F(Olsr2Test, OnlyWholeAddressesGetTheirNames) {
  const std::string text = "fd00::1 fd00::10 xfd00::1 id_fd00::1/64\n";
  EXPECT_EQ(output_of({"replace_ipv6_addresses_with_names"}, text), text);
  put(IPV6_NAME_MAP, "AP1-1 fd00::1\n");
  EXPECT_EQ(output_of({"replace_ipv6_addresses_with_names"}, text),
            "AP1-1 fd00::10 xfd00::1 id_fd00::1/64\n");
  EXPECT_EQ(output_of({"replace_ipv6_addresses_with_names", "id_"}, text),
            "fd00::1 fd00::10 xfd00::1 id_AP1-1/64\n");

  stand_in_for_ip("*'table olsrd2') printf 'fd00::1 via fe80::1\\nfd00::1:2 via fe80::1\\n' ;;");
  stand_in("ping6", "case $* in *:2) exit 1 ;; esac");
  EXPECT_EQ(output_of({"debug_ping_all_olsr2_hosts"}),
            concat({"OK      fd00::1", std::string(37, ' '), "AP1-1\n", "FAIL    fd00::1:2",
                    std::string(35, ' '), "fd00::1:2\n"}));
}

}  // namespace
}  // namespace qm
