#include "routing/interface_sync.h"
#include "routing/routing_tables.h"
#include "runtime/failure.h"
#include "tests/routing/routing_test.h"
#include "tests/runtime/race.h"

namespace qm {
namespace {

using RoutingTablesTest = NodeTest;

TEST_F(RoutingTablesTest, AMissingRegistryIsRecreatedAndANameIsAddedOnce) {
  EXPECT_THAT(get_routing_table_id("olsrd"), IsEmpty());
  EXPECT_EQ(add_routing_table("olsrd-default"), "11");
  EXPECT_EQ(add_routing_table("olsrd"), "12");
  EXPECT_EQ(add_routing_table("olsrd-default"), "11");
  EXPECT_THROW(add_routing_table("a\n13 b"), Failure);
  EXPECT_EQ(read_text(RT_FILE),
            "255\tlocal\n254\tmain\n253\tdefault\n0\tunspec\n"
            "11      olsrd-default\n12      olsrd\n");
}

TEST_F(RoutingTablesTest, ANewTableGetsTheLowestFreeIdOnALineOfItsOwn) {
  put(RT_FILE, "11 olsrd \n#13 olsrd\n130 other\n12\t \tlast");
  EXPECT_EQ(add_routing_table("olsrd"), "13");
  EXPECT_THAT(get_routing_table_id("olsrd"), ElementsAre("13"));
  EXPECT_THAT(get_routing_table_id("last"), ElementsAre("12"));
}

class OlsrdSetupTest : public RoutingTest {
 protected:
  OlsrdSetupTest() {
    for (const char* plugin : {"txtinfo.so.1.1", "jsoninfo.so.1.1", "httpinfo.so.0.1",
                               "nameservice.so.0.4", "qmdataservice_light.so.0.1"}) {
      put(concat({"/usr/lib/olsrd_", plugin}), "");
    }
    stand_in("/etc/init.d/olsrd6");
  }

  static Outcome set_up() { return run({"/etc/uci-defaults/30-qm-olsr-setup"}); }

  static UciSection plugin(std::string_view library) {
    const auto found =
        uci_sections("olsrd", "LoadPlugin", {{"library", concat({"olsrd_", library})}});
    EXPECT_EQ(found.size(), 1U) << library;
    return found.at(0);
  }
};

TEST_F(OlsrdSetupTest, TurnsThePlatformsDefaultsIntoTheNodes) {
  ASSERT_EQ(set_up().status, 0);
  EXPECT_FALSE(uci_has_changes("olsrd"));
  EXPECT_TRUE(
      uci_section("olsrd.@olsrd[0]")
          ->matches({{"MainIp", "192.168.39.127"}, {"RtTable", "11"}, {"RtTableDefault", "12"}}));
  EXPECT_TRUE(
      plugin("qmdataservice_light.so.0.1")
          .matches(
              {{"interval", "10800"}, {"inc_interval", "5"}, {"database", "/tmp/database.json"}}));
  EXPECT_EQ(plugin("nameservice.so.0.4").get("services_change_script"),
            "/usr/sbin/qm_nameservice_trigger");
  EXPECT_EQ(plugin("httpinfo.so.0.1").get("port"), "8080");
  EXPECT_EQ(plugin("jsoninfo.so.1.1").get("ignore"), "0");
  EXPECT_EQ(plugin("dyn_gw.so.0.5").get("ignore"), "1");
  EXPECT_THAT(log(), ElementsAre(EndsWith("missing olsr module 'olsrd_arprefresh.so.0.1'"),
                                 EndsWith("missing olsr module 'olsrd_dyn_gw.so.0.5'")));
  EXPECT_THAT(calls(), ElementsAre("/etc/init.d/olsrd6 disable"));

  clear_records();
  ASSERT_EQ(set_up().status, 0);
  EXPECT_THAT(applied(), IsEmpty());
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(OlsrdSetupTest, KeepsTheOperatorsChoicesUnlessTheNodeDependsOnThem) {
  put("/etc/config/olsrd", R"(
config olsrd
  option RtTable 100
config LoadPlugin
  option library olsrd_qmdataservice_light.so.0.1
  option ignore 1
config LoadPlugin
  option library olsrd_httpinfo.so.0.1
  option port 81
  option ignore yes
config LoadPlugin
  option library olsrd_nameservice.so.0.4
  option services_change_script /root/mine
)");
  ASSERT_EQ(set_up().status, 0);
  EXPECT_EQ(plugin("qmdataservice_light.so.0.1").get("ignore"), "1");
  EXPECT_TRUE(plugin("httpinfo.so.0.1").matches({{"port", "81"}, {"ignore", "0"}}));
  EXPECT_EQ(uci_get("olsrd.@olsrd[0].RtTable"), "11");
  EXPECT_EQ(plugin("nameservice.so.0.4").get("services_change_script"),
            "/usr/sbin/qm_nameservice_trigger");
  EXPECT_THAT(log(), ElementsAre(HasSubstr("WARNING: overwriting 'services-change-script'")));
}

TEST_F(OlsrdSetupTest, OnlyTheNameServiceMayBeMissing) {
  put("/etc/config/olsrd", "config olsrd\n");
  remove_file("/usr/lib/olsrd_nameservice.so.0.4");
  EXPECT_EQ(set_up().status, 0);
  EXPECT_THAT(log(), Contains(EndsWith("Failed to find olsrd_nameservice plugin")));
  EXPECT_FALSE(answer_of({"get_and_enable_olsrd_library_uci_prefix", "txt"}));

  put("/etc/config/olsrd", "config olsrd\n");
  remove_file("/usr/lib/olsrd_txtinfo.so.1.1");
  const auto outcome = set_up();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("Failed to find olsrd 'olsrd_txtinfo' plugin."));
}

TEST_F(OlsrdSetupTest, ProgramsAtOnceGiveAPluginOneSection) {
  put("/etc/config/olsrd", "config olsrd\n");
  race(8, [](int) { return answer_of({"get_and_enable_olsrd_library_uci_prefix", "txtinfo"}); });
  EXPECT_EQ(uci_sections("olsrd", "LoadPlugin").size(), 1U);
}

TEST_F(OlsrdSetupTest, AGivenMainAddressIsOnlyStaged) {
  output_of({"olsr_set_main_ip", "192.168.10.1"});
  EXPECT_EQ(uci_get("olsrd.@olsrd[0].MainIp"), "192.168.10.1");
  EXPECT_TRUE(uci_has_changes("olsrd"));
}

class InterfaceSyncTest : public RoutingTest {
 protected:
  static Strings interfaces() {
    Strings found;
    for (const auto& section : uci_sections("olsrd", "Interface")) {
      found.push_back(section.get("interface") + " " + section.get("ignore"));
    }
    return found;
  }
};

TEST_F(InterfaceSyncTest, SectionsFollowTheZoneAndOlsrdIsReloadedOnlyForNews) {
  set_mesh_zone("list network qm_wifi_0\nlist network qm_eth_0\nlist device tap0\n");
  put("/etc/config/olsrd",
      "config olsrd\nconfig Interface\noption interface qm_eth\n"
      "config Interface\noption interface qm_eth_0\noption ignore 1\n");
  output_of({"update_mesh_interfaces"});
  EXPECT_THAT(interfaces(), ElementsAre("qm_eth_0 0", "qm_wifi_0 0", "tap0 0"));
  EXPECT_THAT(applied(), ElementsAre("olsrd", "firewall"));

  clear_records();
  output_of({"update_mesh_interfaces"});
  EXPECT_THAT(applied(), Not(Contains("olsrd")));
}

TEST_F(InterfaceSyncTest, TheHookSyncsForTheZonesPackagesAndReloadsOlsrdForItsOwn) {
  const struct {
    const char* package;
    bool syncs;
    const char* init_calls;
  } cases[] = {
      {"wireless", true, ""},
      {"olsrd", false, "/etc/init.d/olsrd reload"},
      {"dhcp", false, ""},
  };
  // A reload that fails must not fail the commit that ran the hook.
  stand_in("/etc/init.d/olsrd", "PID=/var/run/olsrd.pid\nexit 3");
  for (const auto& [package, syncs, init_calls] : cases) {
    clear_records();
    EXPECT_EQ(run({"/usr/lib/quelmar/qm-helper", "500-qm-olsr", "hook", package}).status, 0)
        << package;
    EXPECT_EQ(calls_with("rule add").empty(), !syncs) << package;
    EXPECT_EQ(join(calls_with("init.d"), " "), init_calls) << package;
  }
}

TEST_F(InterfaceSyncTest, ABusyLockOnlyStagesAndAnAgedOneIsTakenOver) {
  put(OLSR_UPDATE_LOCK_FILE, "");
  output_of({"update_olsr_interfaces"});
  EXPECT_THAT(log(), ElementsAre(HasSubstr("Failed to acquire lock file")));
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_TRUE(uci_has_changes("olsrd"));

  set_modified(OLSR_UPDATE_LOCK_FILE, now() - Minutes(7));
  output_of({"update_olsr_interfaces"});
  EXPECT_FALSE(uci_has_changes("olsrd"));
  EXPECT_FALSE(file_exists(OLSR_UPDATE_LOCK_FILE));
}

// A hook's sync and the watchdog's may run at once: both find an interface without its section.
TEST_F(InterfaceSyncTest, SyncsAtOnceGiveEachInterfaceOneSection) {
  put(OLSR_UPDATE_LOCK_FILE, "");
  put("/etc/config/olsrd", "config olsrd\n");
  EXPECT_EQ(race(8, [](int) { return call({"update_olsr_interfaces"}).status == 0; }), 8);
  EXPECT_THAT(interfaces(), ::testing::UnorderedElementsAre("qm_wifi_0 0", "qm_eth_0 0"));
}

TEST_F(InterfaceSyncTest, OnlyARefusedRuleWithoutSelectorFailsTheSync) {
  put("/etc/config/network", "config interface qm_eth_0\noption ifname 'eth1 eth2'\n");
  stand_in_for_ip("*'iif eth1'*) exit 2 ;;");
  output_of({"update_olsr_interfaces"});
  EXPECT_THAT(calls_with("iif eth2"), ElementsAre(EndsWith("table olsrd prio 20000"),
                                                  EndsWith("table olsrd-default prio 20001")));

  stand_in_for_ip("*'add table default'*) exit 2 ;;");
  EXPECT_EQ(call({"update_olsr_interfaces"}).status, 2);
  EXPECT_TRUE(file_exists(OLSR_UPDATE_LOCK_FILE));
}

}  // namespace
}  // namespace qm
