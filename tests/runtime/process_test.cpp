// Starting other processes.
#include "runtime/process.h"

#include "runtime/failure.h"
#include "runtime/signals.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

using ProcessTest = NodeTest;

TEST_F(ProcessTest, MovesMoreThanAPipeHoldsInAllDirections) {
  // A million bytes exceed the usual capacity of a pipe. Writing all input before reading any
  // output would leave both processes waiting for each other.
  const std::string text(1000000, 'x');
  EXPECT_EQ(Command({"cat"}).input(text).capture_output().run().output, text);
  EXPECT_EQ(run({"sh", "-c", "cat >&2"}, text).errors, text);
  // The program ends without reading its input. The broken pipe must neither end the caller nor
  // hide status 3.
  EXPECT_EQ(run({"sh", "-c", "exit 3"}, text).status, 3);
}

TEST_F(ProcessTest, ReportsHowAProgramEnded) {
  put("/etc/plain", "");
  put("/etc/bare", "exit 5\n");
  set_permissions("/etc/bare", 0755);
  EXPECT_EQ(run({"missing"}).status, 127);
  EXPECT_EQ(run({"missing"}).errors, "missing: No such file or directory\n");
  EXPECT_EQ(run({"/etc/plain"}).status, 126);
  // The file has no "#!" line, so the system refuses to execute it directly. A shell has to run it
  // for status 5 to appear.
  EXPECT_EQ(run({"/etc/bare"}).status, 5);
  EXPECT_EQ(run({"sh", "-c", "kill $$"}).status, 128 + SIGTERM);
  EXPECT_EQ(Command::forked([]() -> int { throw Failure("", 6); }).run().status, 6);
}

TEST_F(ProcessTest, ATimeLimitEndsEvenAProgramThatIgnoresIt) {
  use_host_programs({"sleep"});
  // The ignored SIGTERM stays ignored across exec, so only SIGKILL can end the sleep. What was
  // printed before is kept.
  const auto outcome = Command({"sh", "-c", "trap '' TERM; echo so far; exec sleep 500"})
                           .capture_output()
                           .time_limit(Seconds(2))
                           .run();
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 128 + SIGKILL);
  EXPECT_EQ(outcome.output, "so far\n");
}

TEST_F(ProcessTest, DoesNotWaitForADaemonThatKeepsTheOutputOpen) {
  use_host_programs({"sleep"});
  // The sleep inherits the output pipe and holds it open for 900 seconds, so waiting for its end
  // would stall the call.
  const auto daemon = parse_integer(trim(run({"sh", "-c", "sleep 900 & echo $!"}).output));
  ASSERT_TRUE(daemon);
  // Success shows that the daemon was still alive, and also clears it away.
  EXPECT_EQ(::kill(static_cast<pid_t>(*daemon), SIGKILL), 0);
}

TEST_F(ProcessTest, ADeferredSignalArrivesAfterTheCleanUpAndSparesNoChild) {
  const auto outcome = Command::forked([] {
                         // The signal is held until this object goes, so the child still runs and
                         // its status is printed. That child must not inherit the delay, or its
                         // own SIGTERM would not end it. The pending signal then ends the process
                         // with 143 instead of 0.
                         const DeferredSignals deferred;
                         ::raise(SIGTERM);
                         print(decimal(Command({"sh", "-c", "kill $$"}).run().status));
                         return 0;
                       })
                           .capture_output()
                           .run();
  EXPECT_EQ(outcome.output, decimal(128 + SIGTERM));
  EXPECT_EQ(outcome.status, 128 + SIGTERM);
}

}  // namespace
}  // namespace qm
