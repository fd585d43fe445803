// vpn_status, the traceroutes and the report.
#include "tests/gateway/gateway_test.h"

namespace qm {
namespace {

using ToolsTest = GatewayTest;

constexpr const char* TRACEROUTE = R"(echo header
echo " 1  192.168.2.14  1 ms"; echo " 2  *"; echo " 3  192.168.12.15  2 ms"; echo " 4  10.0.0.1  3 ms")";

TEST_F(ToolsTest, VpnStatusShowsEveryGatewayBestFirst) {
  // The quality is distance plus offset, the smaller the better: 1.5 - 1 = 0.5 for near and 1.5 +
  // 2 = 3.5 for far. The disabled gateway and the one without a distance are listed behind them.
  add_gateway("near", "distance 1.5\nstatus true\nstatus_timestamp 57\n", "offset -1\nrank 4\n");
  add_gateway("far", "distance 1.5\n", "offset 2\n");
  add_gateway("off", "distance 9\n", "disabled 1\n");
  connect("near");
  connect("far", false);
  stand_in("ip", "exit 2");
  EXPECT_EQ(run({"vpn_status", "add_gw", "10.0.0.9", "1601"}).output, "");
  EXPECT_EQ(run({"vpn_status", "status"}).output,
            "active IP                                            Quality     VPN  Age\n"
            "     * near                                    (-1) 0.500000    true    3\n"
            "     ? far                                          (+2) 3.5             \n"
            "       off                                          disabled             \n"
            "       10.0.0.9:1601                             unreachable             \n");
  // With manual sorting the rank takes the place of the quality: far, second until now, moves to
  // the first row and shows 1 instead of 3.5.
  uci_set("qm-core.settings.service_sorting", "manual");
  EXPECT_TRUE(run({"vpn_status", "move_top", "far", "1600"}).ok());
  EXPECT_THAT(split_words(split_lines(run({"vpn_status", "status"}).output).at(1)),
              ElementsAre("?", "far", "1"));
}

// Records outlive the firmware that took them in, and their text reaches the operator's terminal.
TEST_F(ToolsTest, VpnStatusShowsNoControlCharacterOfARecord) {
  // A control character becomes one question mark while the printable rest of an escape sequence
  // stays, so ESC [2J CR is shown as ?[2J?.
  put("/etc/qm-services.d/forged",
      "host a\x1b[2J\rb\nport 16\x1b]0;x\x07\nprotocol udp\nservice gw\n");
  put("/tmp/qm-services-volatile.d/forged", "distance 1\nstatus \x1b[31mtrue\n");
  EXPECT_EQ(split_lines(run({"vpn_status", "status"}).output).at(1),
            "       a?[2J?b:16?]0;x?                                  1.0 ?[31mtrue     ");
}

TEST_F(ToolsTest, VpnStatusAnswersWrongCalls) {
  stand_in("/etc/init.d/openvpn", "exit 3");
  // An unknown host is only a message with status 0, whereas wrong arguments give 1 and the
  // failing init script passes its own 3 on. A missing port counts as 1600.
  const struct {
    Strings argv;
    int status;
    const char* errors;
  } cases[] = {
      {{"vpn_status", "move_up"}, 1, "ERROR: 'move_up' requires one or two parameters\n"},
      {{"vpn_status", "move_up", "a"}, 0, "No gateway service related to host 'a' found.\n"},
      {{"vpn_status", "add_gw", "a b"}, 1, "ERROR: 'a b' port '1600' is no address and port"},
      {{"vpn_status", "add_gw", "10.0.0.9", "ssh"}, 1, "\n*** vpn_status supports the"},
      {{"vpn_status", "dance"}, 1, "\n*** vpn_status supports the following actions: ***\n"},
      {{"vpn_status", "stop"}, 3, "ERROR [trapped]"},
      {{"traceroute-qmx"}, 1, "needed.\ne.g.\n      traceroute-qmx 192.168.0.33\n\n"},
  };
  for (const auto& wrong : cases) {
    const auto outcome = run(wrong.argv);
    EXPECT_EQ(outcome.status, wrong.status) << join(wrong.argv, " ");
    EXPECT_THAT(outcome.errors, HasSubstr(wrong.errors));
  }
  EXPECT_THAT(run({"vpn_status"}).output, EndsWith("- restart the VPN tunnel\n"));
}

TEST_F(ToolsTest, TheTracerouteNamesTheNodesThatTheDirectoryKnows) {
  stand_in("traceroute", TRACEROUTE);
  stand_in("wget", R"(case ${4#https://api.quelmar.example/api/v1/} in
    /accesspoint/192.168.2.14) echo '{"main_ip": "192.168.2.14", "post_address": "Mill Lane 1"}' ;;
    /interface/192.168.12.15/accesspoint/) echo '{"main_ip": "192.168.2.15"}' ;;
    /accesspoint/10.0.0.1) echo '{"main_ip": "x\\u001b[2J"}' ;;
    /accesspoint/x*) echo '{"post_address": "\\u009b1m\\n  4 | forged"}' ;;
    *) exit 8 ;;
  esac)");
  // A name is made from the last two numbers of the node's main address: the second hop is found
  // through its interface, and the main address ending in 2.15 makes it AP2-15. The line break
  // inside the third node's postal address turns into a question mark, so it cannot forge a fourth
  // row.
  EXPECT_EQ(run({"traceroute-qmx", "10.0.0.1"}).output,
            "  1 | 192.168.2.14    | AP2-14  | Mill Lane 1\n"
            "  2 | 192.168.12.15   | AP2-15  | \n"
            "  3 | 10.0.0.1        | x?[2J   | ?1m?  4 | forged\n");
  // Asked without an address, the directory would send its whole list.
  EXPECT_THAT(calls(), Not(Contains(EndsWith("/api/v1//accesspoint/"))));
  // An IPv6 trace has room for the longest address.
  EXPECT_EQ(split_lines(run({"traceroute-qmx", "2001:db8::1"}).output).at(0),
            "  1 | 192.168.2.14                            | AP2-14  | Mill Lane 1");
}

TEST_F(ToolsTest, TheTracerouteCacheNeverBecomesAService) {
  stand_in("traceroute", TRACEROUTE);
  add_gateway("service", "");
  EXPECT_TRUE(run({"/etc/cron.hourly/qm_update_traceroute"}).ok());
  // Whatever the hourly job has put off must have run before the cache is read.
  output_of({"run_scheduled_tasks"});
  EXPECT_EQ(output_of({"get_traceroute_csv", "service"}), "192.168.2.14,192.168.12.15,10.0.0.1");
  EXPECT_EQ(output_of({"get_services"}), "service\n");
}

TEST_F(ToolsTest, TheReportGoesOnPastUnreachableTargets) {
  // Both programs fail for every target, and the report must still end with success and complete
  // logs.
  stand_in("ip", "echo \"no route to $3\" >&2; exit 2");
  stand_in("ping", "echo \"pinged $*\"; exit 1");
  EXPECT_TRUE(
      run({"sh", "-c", "cd $IPKG_INSTROOT/tmp && ../usr/lib/quelmar/reports/qm-openvpn"}).ok());
  EXPECT_EQ(read_lines("/tmp/vpn_tunnel_routen.log").size(), 6U);
  const auto pings = read_lines("/tmp/vpn_tunnel_ping.log");
  // Ends the test on a short log, before the fixed indexes below read past its end.
  ASSERT_EQ(pings.size(), 7U);
  EXPECT_EQ(pings[2], "ping www.quelmar.example - Error");
  EXPECT_THAT(pings[6], EndsWith("-s 1500 198.51.100.53"));
  EXPECT_EQ(read_file("/tmp/uci_qm-openvpn"), "");
}

}  // namespace
}  // namespace qm
