// The migrations, on the configuration in old_node/, which needs every one of them.
#include <filesystem>

#include "tests/support/node_test.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class MigrationsTest : public NodeTest {
 protected:
  MigrationsTest() {
    stand_in("reload_config");
    stand_in("/etc/init.d/dnsmasq");
    stand_in("/etc/init.d/olsrd", "exit 1");
  }

  static void restore_old_node() {
    fs::copy(QM_FIXTURES "/old_node", host_path("/"),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                 fs::copy_options::overwrite_existing);
    fs::copy(QM_CAPTIVE_PORTAL_MODULE, host_path("/usr/lib/quelmar"));
  }

  static Outcome migrate() { return run({"/etc/uci-defaults/20-qm-migrations"}); }

  /// Nothing sleeps here, so the delayed transfer ends soon after the program. What it leaves
  /// uncommitted would be transferred again after a reboot.
  static void await_gateway_transfer() {
    eventually([] {
      return !contains(read_text("/etc/config/qm-openvpn"), "gateway") &&
             !uci_has_changes("qm-openvpn");
    });
  }

  static Strings files_with_their_times() {
    Strings files;
    for (const auto& path : find_files("/etc")) {
      const auto time = file_status(path)->modified.time_since_epoch().count();
      files.push_back(concat({path, " ", decimal(time), "\n", read_text(path)}));
    }
    return files;
  }
};

TEST_F(MigrationsTest, BringsAnOldNodeUpToDateOnce) {
  restore_old_node();
  put("/etc/qm-services.d/near", "host 192.168.0.246\nservice gw\n");
  put("/etc/qm-services.d/other", "host 192.168.0.247\nrank 7\nservice gw\n");
  put("/etc/qm-services.d/resolver", "host 192.168.0.246\nservice dns\n");
  ASSERT_EQ(migrate().status, 0);
  await_gateway_transfer();
  run({"uci", "commit"});

  for (const auto& expected : fs::directory_iterator(QM_FIXTURES "/migrated")) {
    const auto path = "/etc/config/" + expected.path().filename().string();
    fs::copy(expected, host_path("/tmp/expected"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(trim(read_text(path)), trim(read_text("/tmp/expected"))) << path;
  }
  for (const char* path :
       {"/etc/config/ntpclient", "/etc/config/qm-usergw", "/etc/config/qm-wifidog",
        "/etc/firewall.quelmar", "/etc/wifidog.conf", "/etc/openvpn/vpntest"}) {
    EXPECT_FALSE(file_exists(path)) << path;
  }
  EXPECT_THAT(find_files("/etc/openvpn"), ElementsAre("/etc/openvpn/quelmar_ugw/qm_ugws.crt",
                                                      "/etc/openvpn/quelmar_user/qm_aps.crt"));
  EXPECT_EQ(read_text("/etc/crontabs/root"), "0 5 * * 1 reboot\n");
  EXPECT_THAT(read_text("/etc/passwd"), StartsWith("root:x:0:0:"));
  EXPECT_THAT(read_text("/etc/rc.local"), EndsWith("\n\nexit 0\n"));
  EXPECT_EQ(read_text("/etc/qm-services.d/near"),
            "host 192.168.0.246\noffset 3\nrank 2\nservice gw\n");
  EXPECT_THAT(read_text("/etc/qm-services.d/other"), HasSubstr("rank 7"));
  EXPECT_THAT(read_text("/etc/qm-services.d/resolver"), Not(HasSubstr("rank")));
  EXPECT_THAT(sleeps(), ElementsAre("600"));
  EXPECT_THAT(calls(), Contains("/etc/init.d/dnsmasq restart"));
  EXPECT_THAT(calls(), Contains("/etc/init.d/olsrd restart"));
  EXPECT_THAT(sorted_unique(applied()), ElementsAre("firewall", "network", "olsrd", "openvpn",
                                                    "qm-core", "qm-olsr2", "wireless"));
  EXPECT_THAT(log(), ElementsAre(EndsWith("MIGRATION: coerce_openvpn_comp_lzo"),
                                 EndsWith("MIGRATION: fix_passwd_broken_symlink")));

  const auto migrated = files_with_their_times();
  clear_records();
  ASSERT_EQ(migrate().status, 0);
  EXPECT_EQ(files_with_their_times(), migrated);
  EXPECT_EQ(run({"uci", "changes"}).output, "");
  EXPECT_THAT(find_files("/records"), IsEmpty());
}

TEST_F(MigrationsTest, EndsAtAFailureUnderTheMigrationsName) {
  put("/etc/config/firewall", "config zone\n\toption name 'free'\n");
  stand_in("uci", R"(case "$*" in *"delete firewall."*) exit 1 ;; esac
    exec "$IPKG_INSTROOT/sbin/uci" "$@")");
  EXPECT_EQ(migrate().status, 1);
  EXPECT_THAT(log(), Contains(EndsWith("ERROR [trapped]: 'delete_firewall_zone free'")));
  remove_file("/usr/sbin/uci");
  clear_records();

  restore_old_node();
  stand_in("/etc/init.d/dnsmasq", "exit 3");
  EXPECT_EQ(migrate().status, 3);
  EXPECT_THAT(log(), Contains(EndsWith("ERROR [trapped]: 'fix_passwd_broken_symlink '")));
  EXPECT_TRUE(read_link("/etc/rc.local"));
}

TEST_F(MigrationsTest, LeavesAloneWhatOnlyResemblesTheOldState) {
  put("/etc/real", "mine\n");
  create_link("/etc/passwd", "/etc/real");
  put("/etc/config/ntpclient", "");
  put("/usr/lib/opkg/status", "Package: ntpclient\nStatus: install user installed\n");
  put("/etc/config/qm-core", "config modules 'modules'\n");
  put("/etc/config/network", "config interface 'free'\n");
  put("/etc/config/firewall", "config rule\n\toption src 'free'\n\n");
  put("/etc/config/uhttpd",
      "config uhttpd 'main'\n\toption redirect_https '0'\n\toption lua_prefix '/x'\n");
  const auto before = files_with_their_times();
  ASSERT_EQ(migrate().status, 0);
  EXPECT_EQ(files_with_their_times(), before);
  EXPECT_EQ(run({"uci", "changes"}).output, "");
}

TEST_F(MigrationsTest, SplitsNetworksHoweverTheyAreQuoted) {
  put("/etc/config/firewall",
      "config zone\n  option network \"lan wan6\" # both\n\toption networks 'a b'\n"
      "config zone\n\toption network 'guests'\t#the#visitors\n");
  ASSERT_EQ(migrate().status, 0);
  EXPECT_EQ(read_text("/etc/config/firewall"),
            "config zone\n\tlist network 'lan'\n\tlist network 'wan6'\n\toption networks 'a b'\n"
            "config zone\n\tlist network 'guests'\n");
}

TEST_F(MigrationsTest, TransfersTheOldGatewayOrder) {
  for (const auto& [options, sorting] :
       {std::pair{"option autosearch off\noption vpn_sort_criteria metric", "manual"},
        std::pair{"option vpn_sort_criteria other", "etx"}}) {
    remove_tree("/tmp/.uci");
    put("/etc/config/qm-openvpn", concat({"config gateways gateways\n", options, "\n"}));
    ASSERT_EQ(migrate().status, 0);
    await_gateway_transfer();
    EXPECT_EQ(uci_get("qm-core.settings.service_sorting"), sorting);
  }
}

}  // namespace
}  // namespace qm
