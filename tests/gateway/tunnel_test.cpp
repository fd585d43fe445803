// The tunnel's events, its network and its ports.
#include "runtime/optional_modules.h"
#include "tests/gateway/gateway_test.h"

namespace qm {
namespace {

using ::testing::IsSupersetOf;

// A node with one gateway, a resolver that reads its servers from a file, and a time service
// without servers. The events raised by the tests are to fill the last two.
class TunnelTest : public GatewayTest {
 protected:
  TunnelTest() {
    put("/etc/config/dhcp", "config dnsmasq\n option serversfile '/var/run/dnsmasq.servers'\n");
    put("/etc/config/system", "config timeserver 'ntp'\n");
    stand_in("killall");
    add_gateway("first", "distance 1\nstatus true\n");
    connect("first", false);
  }

  /// As OpenVPN runs it: without a search path.
  static int raise_event(std::string_view script_type) {
    // Of the numbered options, 1 and 3 count. The second is no dhcp-option, and the fifth is never
    // reached, because the counting ends at the missing fourth. Both must stay out of the lists
    // that the tests compare.
    return Command({"/usr/lib/quelmar/events/mig_openvpn_updown"})
        .environment("PATH", "")
        .environment("script_type", script_type)
        .environment("config", "first.conf")
        .environment("route_vpn_gateway", "10.1.0.1")
        .environment("foreign_option_1", "dhcp-option DNS 10.1.0.53")
        .environment("foreign_option_2", "other DNS 10.6.6.6")
        .environment("foreign_option_3", "dhcp-option NTP 10.1.0.123")
        .environment("foreign_option_5", "dhcp-option DNS 10.6.6.6")
        .run()
        .status;
  }
};

TEST_F(TunnelTest, ThePushedServersCountFromUpToDown) {
  stand_in("ip", "echo refused >&2; exit 2");
  EXPECT_EQ(raise_event("up"), 0);
  EXPECT_THAT(calls(), IsSupersetOf({"ip route replace default via 10.1.0.1 table qm-tunnel",
                                     "ip route replace throw default table qm-tunnel tos 8"}));
  // At least two calls of ip fail with the same text, yet it is to be logged once.
  EXPECT_THAT(log(), Contains("mig-updown: refused").Times(1));
  EXPECT_EQ(read_text("/var/run/mig-tunnel-servers.list"), "DNS 10.1.0.53\nNTP 10.1.0.123\n");
  EXPECT_EQ(read_text("/var/run/dnsmasq.servers"), "server=10.1.0.53\n");
  EXPECT_EQ(uci_get("system.ntp.server"), "10.1.0.123");

  // Without the pid file the pushed servers no longer count, although no down event has come yet.
  remove_file("/var/run/first.pid");
  EXPECT_EQ(output_of({"get_mig_tunnel_servers", "DNS"}), "");

  // Down removes the list and gives the resolver other servers again. The status update is left as
  // a scheduled task and does not run within the event.
  EXPECT_EQ(raise_event("down"), 0);
  EXPECT_FALSE(file_exists("/var/run/mig-tunnel-servers.list"));
  EXPECT_THAT(read_text("/var/run/dnsmasq.servers"), StartsWith("server=192.168.0.246\n"));
  EXPECT_THAT(pending_tasks(), ElementsAre("qm-function update_mig_connection_status"));
}

TEST_F(TunnelTest, AFailedActionIsLoggedButNeverReportedToOpenVpn) {
  stand_in("ip");
  // The connection log comes first, and without it the routes and servers must still follow.
  make_directories("/var/run/first.pid.established/in the way");
  EXPECT_EQ(raise_event("up"), 0);
  EXPECT_EQ(read_text("/var/run/mig-tunnel-servers.list"), "DNS 10.1.0.53\nNTP 10.1.0.123\n");
  remove_file("/var/run/mig-tunnel-servers.list");
  // Now the server list itself cannot be written: a directory stands in its place, and with an
  // entry inside it cannot be removed like an empty one. OpenVPN still gets 0, and the failure
  // shows in the log.
  make_directories("/var/run/mig-tunnel-servers.list/in the way");
  EXPECT_EQ(raise_event("up"), 0);
  EXPECT_THAT(log(), Contains(StartsWith("mig-updown: ERROR [trapped]")));
}

TEST_F(TunnelTest, TheMonitoringModulePingsTheGatewayUntilThePackageIsRemoved) {
  // The module is set up in three places: its library, its record in the package status, and its
  // entry among the enabled modules.
  std::filesystem::copy(QM_MONITORING_MODULE, host_path("/usr/lib/quelmar"));
  append_to_file(PACKAGE_STATUS_FILE, "Package: qm-monitoring\nStatus: install user installed\n");
  uci_add_list("qm-core.modules.enabled", "qm-monitoring");
  stand_in("ip");
  stand_in("multiping");
  set_environment("route_network_1", "10.1.0.1");
  // The first event knows the peer by its IPv6 address alone. The second has both, and the IPv4
  // address must then be added under the same name, ugw.
  set_environment("trusted_ip6", "2001:db8::246");
  raise_event("up");
  set_environment("trusted_ip", "192.168.0.246");
  raise_event("up");
  EXPECT_THAT(calls(),
              IsSupersetOf({"multiping add 10.1.0.1 gateway", "multiping add 2001:db8::246 ugw",
                            "multiping add 192.168.0.246 ugw"}));

  // The script acts only on a live root, so it must not see the scratch root.
  put_script("/usr/sbin/qm-function",
             concat({"export IPKG_INSTROOT='", environment_value("IPKG_INSTROOT"), "'\n",
                     R"(exec "$IPKG_INSTROOT/usr/bin/qm-function" "$@")"}));
  stand_in("/etc/init.d/uhttpd");
  // Forgets the calls of the two events, since the exact list below may hold nothing but those of
  // the removal script.
  clear_records();
  Command({"sh", QM_SOURCE_DIR "/packages/qm-openvpn/postrm"})
      .environment("IPKG_INSTROOT", "")
      .check();
  EXPECT_THAT(calls(), ElementsAre("multiping delete gateway", "multiping delete ugw",
                                   "/etc/init.d/uhttpd stop", "/etc/init.d/uhttpd start"));
}

TEST_F(TunnelTest, TheFirstBootStepCreatesEverythingOnce) {
  put("/etc/config/network", "");
  put("/etc/config/firewall", "");
  EXPECT_TRUE(run({"/etc/uci-defaults/60-qm-openvpn"}).ok());
  // The second run must find everything in place: a repeated section would raise the count of
  // four, and a repeated reload would show in the applied list.
  EXPECT_TRUE(run({"/etc/uci-defaults/60-qm-openvpn"}).ok());
  EXPECT_THAT(applied(), ElementsAre("network", "firewall"));
  EXPECT_EQ(uci_get("network.qm_vpn.ifname"), "tun-qm-user");
  EXPECT_EQ(uci_get("firewall.@zone[0].network"), "qm_vpn");
  EXPECT_EQ(uci_sections("firewall").size(), 4U);
}

TEST_F(TunnelTest, TheCommonNameComesFromTheNodesCertificate) {
  stand_in("/usr/bin/openssl", R"(printf 'subject=\n    commonName=1.42.aps.mesh.test\n')");
  EXPECT_EQ(output_of({"get_mig_port_forward_range"}), "10410\t10419\n");
  EXPECT_THAT(calls(), ElementsAre(HasSubstr("/etc/openvpn/quelmar_user/qm_aps.crt")));
  // A node without a certificate gets no ports, and nothing is logged, unlike for the unusable
  // name in the next test.
  remove_file("/etc/openvpn/quelmar_user/qm_aps.crt");
  EXPECT_EQ(output_of({"get_mig_port_forward_range"}), "");
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(TunnelTest, TheCommonNameFixesThePorts) {
  // A node has ten ports, and the ranges fit 10000 + 5100 * (network - 1) + 10 * (node - 1), with
  // 2550 more for mobile nodes. So 42 gives 10000 + 410 = 10410, mobile 5 gives 10000 + 2550 + 40
  // = 12590, and 2_200 gives 10000 + 5100 + 1990 = 17090. Without a network number the first is
  // meant, dot and underscore both separate, and leading zeros do not matter. Node 0, node 256,
  // network 4 and a longer domain get no range.
  const std::pair<std::string, const char*> cases[] = {{"42.aps.mesh.test", "10410\t10419\n"},
                                                       {"1.42.aps.mesh.test", "10410\t10419\n"},
                                                       {"2.aps.mesh.test", "10010\t10019\n"},
                                                       {"5.mobile.mesh.test", "12590\t12599\n"},
                                                       {"2_200.aps.mesh.test", "17090\t17099\n"},
                                                       {"3.001.aps.mesh.test", "20200\t20209\n"},
                                                       {"0.aps.mesh.test", ""},
                                                       {"256.aps.mesh.test", ""},
                                                       {"4.1.aps.mesh.test", ""},
                                                       {"1.aps.mesh.test.example", ""}};
  for (const auto& [name, range] : cases) {
    EXPECT_EQ(output_of({"get_mig_port_forward_range", name}), range) << name;
  }
  EXPECT_THAT(
      log(),
      Contains("qm-function: qm-function: invalidate certificate Common Name (0.aps.mesh.test)"));
}

}  // namespace
}  // namespace qm
