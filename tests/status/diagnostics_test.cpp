#include <fstream>

#include "tests/status/status_test.h"
#include "tests/support/fake_daemon.h"

namespace qm {
namespace {

using ::testing::AllOf;

class Diagnostics : public StatusTest {
 protected:
  static void set_system_log(std::string_view text) {
    put("/tmp/log", text);
    stand_in("logread", R"(cat "$IPKG_INSTROOT/tmp/log")");
  }

  static Strings errors(const Strings& arguments = {}) {
    Strings command{"get_potential_error_messages"};
    append(command, arguments);
    return split_lines(output_of(command));
  }
};

TEST_F(Diagnostics, FilterHidesEachHarmlessMessageAndKeepsItsLookalikes) {
  const Strings real{
      "kern.err kernel: it CRASHED",
      "daemon.err openvpn(gw)[1]: tls error in lower case",
      "daemon.err TLS Error, and only then openvpn",
      "user.warn ddns-scripts[1]: myddns_ipv5: Error",
      "daemon.err olsrd2[1]: WARN(os_interface) Error! Could not disable forwarding",
      "user.notice qm-function[1]: ERROR [trapped]: '__main__ get_variables'",
      "kern.err kernel: [3.2] print_req_error: I/O error, dev mtdblock3, sector 0",
  };
  std::ifstream harmless(QM_SOURCE_DIR "/tests/status/harmless.log");
  set_system_log(join_lines(real) + "a step failed\n" +
                 std::string(std::istreambuf_iterator<char>(harmless), {}));
  ASSERT_TRUE(harmless);
  EXPECT_EQ(errors(), real);
}

TEST_F(Diagnostics, FilterDropsTheLineAfterABrokenPipeAndKeepsTheLastLines) {
  const std::string broken_pipe = "uhttpd[1]: sh: write error: Broken pipe\n";
  set_system_log(broken_pipe + "error 0\nerror 1\n" + broken_pipe + broken_pipe +
                 "error 2\nerror 3");
  EXPECT_THAT(errors({""}), ElementsAre("error 1", "error 2", "error 3"));
  EXPECT_THAT(errors({"30"}), ElementsAre("error 1", "error 2", "error 3"));
  EXPECT_THAT(errors({"2"}), ElementsAre("error 2", "error 3"));
  EXPECT_EQ(call({"get_potential_error_messages", "-1"}).status, 1);
}

TEST_F(Diagnostics, SummaryHasSectionsOnlyForWhatTheNodeHas) {
  stand_in("uptime", "echo ' 12:00 up 1 day'");
  EXPECT_EQ(run({"/usr/bin/qm-status"}).output,
            "****** System ******\nUptime and Load:  12:00 up 1 day\n\n"
            "****** OLSRv1 Links ******\n\n");

  set_system_log("error 1\nerror 2\nerror 3\nerror 4\nerror 5\nerror 6\n");
  add_radios();
  add_modules();
  EXPECT_EQ(run({"/usr/bin/qm-status"}).output,
            "****** System ******\nUptime and Load:  12:00 up 1 day\nPotential error messages:\n"
            "\terror 2\n\terror 3\n\terror 4\n\terror 5\n\terror 6\n"
            R"(
****** OLSRv1 Links ******

****** OLSRv2 Links ******

****** WLAN ******
wlan0     ESSID: "Roof Mode: 7"
          Mode: Master  Channel: 11 (2.462 GHz)
          Tx-Power: 20 dBm  Link Quality: 60/70
          Signal: -50 dBm  Noise: -95 dBm
          Bit Rate: 72.2 MBit/s
          Hardware: 0000:0000 [Generic]
          Associated peers: 2
wlan1     ESSID: unknown
          Mode: Client  Channel: unknown (unknown)
          Signal: unknown  Noise: -95 dBm
          Hardware: unknown
          Associated peers: 0

****** OpenVPN connection ******
10.0.0.1:1600 via gw.example
10.0.0.2:1601 via unknown

****** User-Gateway connections ******
a.example:1602

)");
}

// The links, the cells, the gateways and the log hold what others in the mesh chose, and the
// summary goes to the operator's terminal.
TEST_F(Diagnostics, SummaryShowsNoControlCharacterFromOutside) {
  enter_private_network();
  stand_in("uptime", "echo up");
  set_system_log("kern.err forged\x1b[2J error\n");
  add_radios();
  put("/radios/wlan1", "wlan1     ESSID: \"quelmar\x1b]0;x\x07\"\n");
  add_modules();
  put("/tmp/qm-services-volatile.d/gw_a", "details public_host:gw\x1b[31m.example\n");
  const FakeDaemon olsrd(OLSRD_PORT, {{"lin",
                                       "Table: Links\nLocal IP\tRemote IP\tHyst.\tLQ\tNLQ\tCost\n"
                                       "192.168.1.1\t192.168.1.2\x1b[1A\t0.000\t1\t1\t1\n\n"}});
  const FakeDaemon olsrd2(OLSRD2_PORT, {{"nhdpinfo neighbor", "fd00::5\xc2\x9b\t-\ttrue\t2\n"}});
  const auto summary = run({"/usr/bin/qm-status"}).output;
  EXPECT_THAT(summary, AllOf(HasSubstr("\tkern.err forged?[2J error\n"),
                             HasSubstr("192.168.1.1\t192.168.1.2?[1A\t0.000"),
                             HasSubstr("fd00::5?\tsymmetric=true\tlinkcount=2\t"),
                             HasSubstr("ESSID: \"quelmar?]0;x?\"\n"),
                             HasSubstr("10.0.0.1:1600 via gw?[31m.example\n")));
  EXPECT_FALSE(contains(summary, "\x1b"));
}

TEST_F(Diagnostics, ZeroStreamLastsUntilItsClientLeavesAndEndsQuietly) {
  use_host_programs({"head"});
  const std::string header = "Content-Type: application/octet-stream\n\n";
  const auto stream = run({"/bin/sh", "-c", "$IPKG_INSTROOT/www/cgi-bin/zero | head -c 3000000"});
  EXPECT_TRUE(stream.output == header + std::string(3000000 - header.size(), '\0'));
  EXPECT_EQ(stream.errors, "");
  EXPECT_THAT(log(), IsEmpty());
}

}  // namespace
}  // namespace qm
