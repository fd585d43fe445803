/*
 * Runs the periodic checks of olsrd and olsrd2 as programs and compares the recorded calls,
 * sleeps, log and banner. The fixture sets up both processes and a passing PID check, and each
 * test then takes away what it is about. A restart shows as a call of the init script and, where
 * it can be written, as a line in the banner.
 */
#include "runtime/banner.h"
#include "tests/routing/routing_test.h"
#include "tests/support/fake_daemon.h"

namespace qm {
namespace {

class WatchdogTest : public RoutingTest {
 protected:
  WatchdogTest() {
    enter_private_network();
    put(BANNER_FILE, "");
    put_script("/usr/sbin/olsrd", "");
    // Exit status 0 means that the process of the PID file runs. As a plain script it does not
    // show up in calls().
    put_script("/sbin/start-stop-daemon", "");
    stand_in("killall");
    put_process(100, "/usr/sbin/olsrd");
    put_process(101, "/usr/sbin/olsrd2");
  }

  static void check() { EXPECT_EQ(run({"/etc/cron.5mins/olsrd_check"}).status, 0); }
};

TEST_F(WatchdogTest, ALateAnswerAndAnEmptyMeshAreNoFaults) {
  // The first request gets no byte, the second "con" gets an answer, and "top" gets a table
  // without rows. The counter is declared before the daemon because the handler refers to it until
  // the daemon ends.
  int silences = 1;
  FakeDaemon olsrd(OLSRD_PORT, [&silences](const std::string& request, int client) {
    if (silences-- <= 0) write_all(client, request == "con" ? "x" : "Table: Topology\ntitles\n\n");
  });
  check();
  EXPECT_THAT(olsrd.requests(), ElementsAre("con", "con", "top"));
  EXPECT_THAT(sleeps(), ElementsAre("5", "3"));
  EXPECT_THAT(calls_with("init.d"), IsEmpty());
  EXPECT_EQ(read_text(BANNER_FILE), "");
}

TEST_F(WatchdogTest, AWrongPidFileEndsEveryOlsrdBeforeTheOneRestart) {
  // Process 100 is still listed under /proc, yet the failed PID check alone makes olsrd count as
  // missing.
  put_script("/sbin/start-stop-daemon", "exit 1");
  stand_in("/etc/init.d/olsrd", "PID=/var/run/olsrd.pid\nexit 1");
  check();
  const auto steps = calls();
  // Ending the processes has to come first and the restart last, with the ip rules added in
  // between. The init script's failure does not reach the status that check() expects to be 0.
  EXPECT_EQ(steps.front(), "killall olsrd");
  EXPECT_THAT(steps, Contains(HasSubstr("rule add")));
  EXPECT_EQ(steps.back(), "/etc/init.d/olsrd restart");
  EXPECT_THAT(sleeps(), ElementsAre("5", "5"));
  EXPECT_THAT(read_lines(BANNER_FILE).back(), HasSubstr("olsrd restart (missing process)"));
}

TEST_F(WatchdogTest, WithoutAPidFileAnyOlsrdProcessWillDo) {
  const FakeDaemon olsrd(OLSRD_PORT, {{"con", "x"}});
  stand_in("/etc/init.d/olsrd");
  check();
  EXPECT_THAT(log(), ElementsAre(EndsWith("Failed to find PID file location for olsrd")));
  EXPECT_EQ(read_text(BANNER_FILE), "");

  // Without a PID file the process list decides, so removing process 100 turns the same setup into
  // a restart.
  remove_tree("/proc/100");
  check();
  EXPECT_THAT(read_text(BANNER_FILE), HasSubstr("olsrd restart (missing process)"));
}

TEST_F(WatchdogTest, Olsrd2IsMissedOnlyWhileItsModuleIsActive) {
  install("qm-olsr2");
  remove_tree("/proc/101");
  stand_in("/etc/init.d/olsrd2", "exit 3");
  EXPECT_EQ(run({"/etc/cron.5mins/olsrd2_check"}).status, 0);
  // An installed module that is not enabled leaves its missing daemon alone.
  EXPECT_THAT(calls(), IsEmpty());

  uci_add_list("qm-core.modules.enabled", "qm-olsr2");
  // Here the init script's status is passed on, unlike in the check of olsrd.
  EXPECT_EQ(run({"/etc/cron.5mins/olsrd2_check"}).status, 3);
  EXPECT_THAT(read_text(BANNER_FILE), HasSubstr("olsrd2 restart"));
}

TEST_F(WatchdogTest, Olsrd2ComesBackEvenIfTheBannerCannotBeWritten) {
  install("qm-olsr2");
  put("/etc/config/qm-core", "config modules modules\n list enabled qm-olsr2\n");
  remove_tree("/proc/101");
  stand_in("/etc/init.d/olsrd2");
  remove_file(BANNER_FILE);
  // A directory in place of the banner makes the write fail even for root, whom file permissions
  // would not stop.
  make_directories(BANNER_FILE);
  run({"/etc/cron.5mins/olsrd2_check"});
  EXPECT_THAT(calls(), ElementsAre("/etc/init.d/olsrd2 restart"));
  EXPECT_THAT(log(), Contains(HasSubstr("Failed to write /etc/banner")));
}

}  // namespace
}  // namespace qm
