// The first-boot steps of the core, on a new node and on one that kept its configuration.
#include "tests/support/node_test.h"

namespace qm {
namespace {

constexpr std::string_view HASH_FILE = "/usr/share/quelmar/initial-password.hash";
// Root's second field is empty, which means no password at all, while the star of nobody matches
// no password.
constexpr std::string_view OPEN_SHADOW = "root::0:0:99999:7:::\nnobody:*:0:0:99999:7:::\n";

class FirstBootTest : public NodeTest {
 protected:
  FirstBootTest() {
    for (const char* package : {"dhcp", "firewall", "system", "uhttpd"}) {
      install_from_platform(concat({"/etc/config/", package}));
    }
    put("/proc/meminfo", "MemTotal: 262144 kB\n");
    stand_in("reload_config");
    stand_in("/etc/init.d/cron");
  }

  static int step(std::string_view name) {
    return run({concat({"/etc/uci-defaults/", name})}).status;
  }
};

TEST_F(FirstBootTest, SetsUpANewNodeEvenIfAHookAsksForAModule) {
  install("qm-olsr2");
  // The hook returns at once except for firewall, where it asks for a module in the middle of the
  // set-up. That question must neither disturb the step nor leave changes uncommitted.
  put_script("/usr/lib/quelmar/hooks.d/200-curious",
             R"([ "$1" != firewall ] || qm-function is_qm_module_installed qm-olsr2)");
  ASSERT_EQ(step("10-qm-core-init"), 0);
  EXPECT_EQ(run({"uci", "changes"}).output, "");
  for (const auto& [path, value] : UciSettings{{"qm-core.settings.use_olsrd_dns", "1"},
                                               {"qm-core.settings.use_olsrd_ntp", "1"},
                                               {"qm-core.modules.installed", "qm-olsr2"},
                                               {"qm-core.modules.enabled", "qm-olsr2"},
                                               {"system.@system[0].cronloglevel", "9"},
                                               {"system.@system[0].zonename", "Europe/Berlin"},
                                               {"dhcp.@dnsmasq[0].rebind_protection", "0"},
                                               {"firewall.@include[0].reload", "1"},
                                               {"uhttpd.main.max_requests", "3"}}) {
    EXPECT_EQ(uci_get(path), value) << path;
  }
}

TEST_F(FirstBootTest, KeepsTheOperatorsChoicesAndSparesASmallBoard) {
  // What is already set wins: the option stays 0 although a new node gets 1, and the chosen zone
  // below keeps its time zone UTC.
  put("/etc/config/qm-core",
      "config settings settings\noption use_olsrd_dns 0\nconfig modules modules\n");
  uci_set("system.@system[0].zonename", "UTC");
  // One kilobyte short of 33 MB (33 * 1024 = 33792). The web server's limit becomes 1 here, where
  // the node with 256 MB gets 3.
  put("/proc/meminfo", "MemTotal: 33791 kB\n");
  ASSERT_EQ(step("10-qm-core-init"), 0);
  EXPECT_EQ(uci_get("qm-core.settings.use_olsrd_dns"), "0");
  EXPECT_EQ(uci_get("qm-core.modules.enabled"), "");
  EXPECT_EQ(uci_get("system.@system[0].timezone"), "UTC");
  EXPECT_THAT(read_text("/etc/config/uhttpd"), HasSubstr("max_requests '1'"));
}

TEST_F(FirstBootTest, GivesOnlyAnOpenRootAccountTheInitialPassword) {
  put("/etc/shadow", OPEN_SHADOW);
  set_permissions("/etc/shadow", 0600);
  EXPECT_EQ(step("35-qm-password"), 1);
  EXPECT_THAT(log(), ElementsAre(HasSubstr("[ERROR] This firmware has no initial root password")));

  put(HASH_FILE, "$1$salt$digest\n");
  // With a hash but a failing chpasswd the step reports 1 and leaves the account file as it was,
  // so root still counts as open in the next run.
  stand_in("chpasswd", "exit 1");
  EXPECT_EQ(step("35-qm-password"), 1);
  EXPECT_EQ(read_text("/etc/shadow"), OPEN_SHADOW);

  // Without chpasswd the step writes the file itself: root's line moves to the end, while the
  // other account and the mode 0600 stay.
  remove_file("/usr/sbin/chpasswd");
  EXPECT_EQ(step("35-qm-password"), 0);
  // Root has a password by now, so a different hash must change nothing.
  put(HASH_FILE, "$1$other$digest\n");
  EXPECT_EQ(step("35-qm-password"), 0);
  EXPECT_EQ(read_text("/etc/shadow"),
            "nobody:*:0:0:99999:7:::\nroot:$1$salt$digest:16485:0:99999:7:::\n");
  EXPECT_EQ(file_status("/etc/shadow")->permissions, 0600U);
}

TEST_F(FirstBootTest, TidiesThePlatformsFeedsOnce) {
  // There is no line break at the end, and the added note must still start on a line of its own.
  put("/etc/opkg.conf", "dest root /");
  put("/etc/opkg/distfeeds.conf", "src/gz a https://x/quelmar/base\nsrc/gz b https://x/quelmar\n");
  put("/etc/opkg/customfeeds.conf",
      "src/gz a /chaos_calmer/15.05-rc3\nsrc/gz b /chaos_calmer/15.05\nsrc/gz c /backfire\n");
  // The second run must not append the note again: the five lines below are the whole file.
  for (int run = 0; run < 2; ++run) ASSERT_EQ(step("50-qm-opkg"), 0);
  EXPECT_EQ(read_text("/etc/opkg/distfeeds.conf"), "src/gz a https://x/quelmar/base\n");
  EXPECT_EQ(read_text("/etc/opkg/customfeeds.conf"), "src/gz b /chaos_calmer/15.05\n");
  EXPECT_THAT(read_lines("/etc/opkg.conf"),
              ElementsAre("dest root /", std::string(73, '#'), StartsWith("# Hinweis"),
                          HasSubstr("Quelmar"), std::string(73, '#')));
}

}  // namespace
}  // namespace qm
