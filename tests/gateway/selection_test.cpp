// The gateway check and the occasions that start it.
#include "runtime/task_queue.h"
#include "tests/gateway/gateway_test.h"

namespace qm {
namespace {

constexpr const char* CHECK = "qm-function update_mig_connection_status";

// Three working gateways, of which the one with the smallest distance is the best. A test connects
// one of them, moves the uptime and reads from the openvpn sections which gateway the selection
// left in place.
class SelectionTest : public GatewayTest {
 protected:
  SelectionTest() {
    add_gateway("first", "distance 1\nstatus true\n");
    add_gateway("second", "distance 2\nstatus true\n");
    add_gateway("third", "distance 3\nstatus true\n");
    // The third argument of "ip route get" is the destination, so the answer looks like a route
    // through the tunnel.
    stand_in("ip", "echo \"$3 dev tun-qm-user\"");
    stand_in("/etc/init.d/openvpn", "exit 1");
  }

  // Only "true" is seen to skip the countdown; an empty text and "off" leave it running.
  static Strings selected_at(int minute, const char* force = "") {
    set_uptime(Minutes(minute));
    output_of({"find_and_select_best_gateway", force});
    return instances();
  }
};

TEST_F(SelectionTest, ABetterGatewayTakesOverAfter15Minutes) {
  connect("second");
  EXPECT_THAT(selected_at(100), ElementsAre("second"));
  // The countdown began at minute 100, so 14 minutes are too few and the 15 at minute 115 are
  // enough.
  EXPECT_THAT(selected_at(114, "off"), ElementsAre("second"));
  EXPECT_THAT(applied(), IsEmpty());
  EXPECT_THAT(selected_at(115), ElementsAre("first"));
  EXPECT_EQ(state_of("second", "switch_candidate_timestamp"), "");
  EXPECT_FALSE(file_exists("/var/etc/openvpn/second.conf"));
}

TEST_F(SelectionTest, TheCountdownEndsWhenTheCurrentGatewayIsTheBestAgain) {
  connect("second");
  selected_at(100);
  // At 2.5 the first gateway is worse than the second with its 2, which ends the countdown of
  // minute 100. Otherwise minute 119 would be 19 minutes into it and bring the switch; instead a
  // new countdown starts there.
  add_gateway("first", "distance 2.5\nstatus true\n");
  selected_at(105);
  add_gateway("first", "distance 1\nstatus true\n");
  EXPECT_THAT(selected_at(119), ElementsAre("second"));
  EXPECT_EQ(state_of("second", "switch_candidate_timestamp"), "119");
  EXPECT_THAT(selected_at(119, "true"), ElementsAre("first"));
}

TEST_F(SelectionTest, AGatewayThatCannotBeRemovedDoesNotHoldUpTheSwitch) {
  connect("second");
  remove_file("/var/etc/openvpn/second.conf");
  // A directory with content in place of the file cannot be removed like a file. The old instance
  // may therefore remain, so the test only asks that the new one is among them.
  make_directories("/var/etc/openvpn/second.conf/in the way");
  EXPECT_THAT(selected_at(100, "true"), Contains("first"));
  EXPECT_TRUE(file_exists("/var/etc/openvpn/first.conf"));
}

TEST_F(SelectionTest, AnEqualGatewayStartsNoCountdown) {
  add_gateway("first", "distance 2\nstatus true\n");
  connect("second");
  EXPECT_THAT(selected_at(100), ElementsAre("second"));
  EXPECT_EQ(state_of("second", "switch_candidate_timestamp"), "");
}

TEST_F(SelectionTest, AGatewayThatFailedIsReplacedAtOnceButOnlyByAWorkingOne) {
  connect("first");
  // The current gateway has failed, but none of the others qualifies: one is disabled, one has the
  // status n, and one has no distance. A failed gateway is then kept rather than left without a
  // successor.
  output_of({"set_service_value", "first", "status", ""});
  add_gateway("second", "distance 2\nstatus true\n", "disabled 1\n");
  add_gateway("third", "distance 3\nstatus n\n");
  add_gateway("unreachable", "status true\n");
  EXPECT_THAT(selected_at(100), ElementsAre("first"));
  add_gateway("third", "distance 3\nstatus true\n");
  // The uptime has not moved, so no countdown applies here, and the greater distance of 3 does not
  // matter either.
  EXPECT_THAT(selected_at(100), ElementsAre("third"));
}

TEST_F(SelectionTest, OpenVpnIsRestartedWhenTheDefaultRouteStaysAway) {
  connect("first", false);
  selected_at(100);
  EXPECT_THAT(calls(), ElementsAre("ip route get 198.51.100.1"));
  // The lookup now fails, which stands for a missing default route. The earlier run shows that a
  // successful lookup causes no further call.
  stand_in("ip", "exit 2");
  selected_at(100);
  EXPECT_THAT(sleeps(), ElementsAre("20"));
  EXPECT_EQ(calls().back(), "/etc/init.d/openvpn restart");
  EXPECT_THAT(log(),
              ElementsAre("qm-function: Missing default route detected - restarting openvpn"));
}

TEST_F(SelectionTest, SwitchingTheModuleOffEndsEveryTunnelAndNothingElse) {
  // A section that belongs to no gateway must survive the cleanup.
  put("/etc/config/openvpn", "config openvpn 'operators'\n");
  connect("first");
  connect("second", false);
  // The indicator file that connect sets makes the difference between an active and a starting
  // connection.
  EXPECT_EQ(output_of({"get_active_mig_connections"}), "first\n");
  EXPECT_EQ(output_of({"get_starting_mig_connections"}), "second\n");
  uci_delete("qm-core.modules.enabled");
  install_hooks();
  // The hook's argument names a module. For another module it leaves all three sections alone,
  // although qm-openvpn is already off.
  EXPECT_TRUE(run({"/usr/lib/quelmar/hooks.d/110-qm-openvpn", "qm-olsr2"}).ok());
  EXPECT_EQ(instances().size(), 3U);
  EXPECT_TRUE(run({"/usr/lib/quelmar/hooks.d/110-qm-openvpn", "qm-openvpn"}).ok());
  EXPECT_THAT(instances(), ElementsAre("operators"));
  EXPECT_FALSE(uci_has_changes("openvpn"));
}

TEST_F(SelectionTest, ACheckConnectsToWhatItTestedUnlessTheModuleWentOffMeanwhile) {
  // The second argument is the configuration file. The script takes the log's path from it and
  // writes there the text that makes the test succeed.
  const std::string answer = R"sh(echo 'Initial packet' >"$(sed -n 's/^log //p' "$2")")sh";
  add_gateway("first", "distance 1\n");
  stand_in("openvpn", answer);
  output_of({"update_mig_connection_status"});
  EXPECT_THAT(instances(), ElementsAre("first"));

  output_of({"select_mig_connection"});
  add_gateway("first", "distance 1\n");
  // The module goes off while the test runs. The result is still stored, but no instance may
  // follow from it, so the setting has to be read again after the test.
  stand_in("openvpn", answer + "\nuci delete qm-core.modules.enabled");
  output_of({"update_mig_connection_status"});
  EXPECT_EQ(state_of("first", "status"), "true");
  EXPECT_THAT(instances(), IsEmpty());
}

TEST_F(SelectionTest, NothingIsCheckedWithoutACertificate) {
  // The key stays in place, so the missing certificate alone has to stop the cron job, the boot
  // job and a direct call.
  remove_file("/etc/openvpn/quelmar_user/qm_aps.crt");
  EXPECT_TRUE(run({"/etc/cron.5mins/qm_mig_gateway_check"}).ok());
  EXPECT_TRUE(run({"/usr/lib/quelmar/boot/mig_connect_quickly"}).ok());
  output_of({"update_mig_connection_status"});
  EXPECT_THAT(pending_tasks(), IsEmpty());
  EXPECT_THAT(instances(), IsEmpty());
}

TEST_F(SelectionTest, TheBootJobClearsLeftoversAndChecksOften) {
  connect("first");
  // Without its pid file the instance counts as a leftover.
  remove_file("/var/run/first.pid");
  EXPECT_TRUE(run({"/usr/lib/quelmar/boot/mig_connect_quickly"}).ok());
  EXPECT_THAT(instances(), IsEmpty());
  EXPECT_THAT(pending_tasks(), ElementsAre(CHECK));
  // The waits are recorded in the background after the job has returned, so the test polls for
  // them and sorts them, as their order is not fixed.
  eventually([] { return sleeps().size() >= 6; });
  EXPECT_THAT(sorted(sleeps()), ElementsAre("100", "200", "300", "400", "500", "600"));
}

TEST_F(SelectionTest, TestAgesCountFromTheLastTest) {
  // An age of 12 for the timestamp 48 means that the clock stands at 60. After the reset the age
  // is empty, not 0, which would pass for a test made just now.
  add_gateway("first", "status_timestamp 48\n");
  EXPECT_EQ(output_of({"get_mig_connection_test_age", "first"}), "12\n");
  output_of({"reset_all_mig_connection_test_timestamps"});
  EXPECT_EQ(output_of({"get_mig_connection_test_age", "first"}), "");
}

}  // namespace
}  // namespace qm
