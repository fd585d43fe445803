// The banner's header and restart lines, and the check for newer firmware.
#include "tests/support/node_test.h"

namespace qm {
namespace {

constexpr const char* RESTART_JOB = "/usr/lib/quelmar/boot/log_restart_timestamp";

class FirmwareTest : public NodeTest {
 protected:
  // Rewrites the whole control file, from which the code under test reads the running version.
  static void set_version(std::string_view version) {
    put("/usr/lib/opkg/info/qm-core.control",
        concat({"Package: qm-core\nVersion: ", version, "\n"}));
  }

  static void offer(std::string_view document) {
    // The document goes through a file so that its line breaks, tabs and quotes need no quoting in
    // the script. Each wget gets it, whatever it asks for.
    put("/document", document);
    stand_in("wget", R"(cat "$IPKG_INSTROOT/document")");
  }
};

TEST_F(FirmwareTest, ReplacesTheBannersHeaderAndAllBehindIt) {
  put("/etc/banner", "platform\n -- with quelmar firmware 0.4 --\n - an event -\n");
  // Header lines are 54 characters wide, and the dashes shrink with the version: 29 less its
  // length. Ten characters leave 19, nine in front and ten behind; these 28 leave a single one,
  // behind.
  const std::string long_version(28, '7');
  for (const auto& [version, header] :
       UciSettings{{"0.5.6-2885", " --------- with quelmar firmware 0.5.6-2885 ----------"},
                   {"0.5.6", " ----------- with quelmar firmware 0.5.6 -------------"},
                   {"", " -------------- with quelmar firmware  ---------------"},
                   {long_version, "  with quelmar firmware " + long_version + " -"}}) {
    set_version(version);
    // Each later round finds the header of the round before, so a header that was added rather
    // than replaced would break the exact list of three lines.
    run({"/etc/uci-defaults/45-qm-version-banner"});
    EXPECT_THAT(read_lines("/etc/banner"),
                ElementsAre("platform", header, " " + std::string(53, '-')));
  }
}

TEST_F(FirmwareTest, LogsTheRestartOnceTheClockIsGoodOrTheWaitIsOver) {
  put("/etc/config/system", "config timeserver ntp\nlist server one\nlist server two\n");
  // The cases fit a limit on the mean of the offsets: 0.100 and 0.2619 give 0.18095 and are logged
  // with the time, while 0.181 alone, or 0.120 and 0.300 with their mean of 0.21, are not. From
  // 360 seconds on the line is written without a time. A null event means that the banner stays
  // empty and the job stays scheduled.
  const struct {
    const char* offsets;
    int uptime;
    const char* event;
  } cases[] = {
      {"+0.120 +0.300", 359, nullptr}, {"", 359, nullptr},
      {"+0.181", 60, nullptr},         {"+0.100 +0.2619", 60, " UTC "},
      {"-2.5", 60, " UTC "},           {"+9.0", 360, " - (no time retrieved) - system restart --"}};
  for (const auto& given : cases) {
    SCOPED_TRACE(given.offsets);
    put("/etc/banner", "");
    remove_tree("/var/run/qm-scheduling.d");
    set_uptime(Seconds(given.uptime));
    stand_in("ntpd", concat({"for offset in ", given.offsets, R"(; do
      echo "ntpd: reply from fd00::1: offset:$offset delay:0.5" >&2; done; exit 1)"}));
    EXPECT_EQ(run({RESTART_JOB}).status, 0);
    EXPECT_EQ(pending_tasks().size(), given.event ? 0U : 1U);
    if (given.event) {
      EXPECT_THAT(read_text("/etc/banner"), HasSubstr(given.event));
    } else {
      EXPECT_EQ(read_text("/etc/banner"), "");
    }
  }
  EXPECT_THAT(calls(), Contains("ntpd -w -n -q -p one -p two"));

  // The line tells when the node booted, not when its clock became good.
  set_uptime(Seconds(epoch_seconds() - Seconds(1000000000)));
  stand_in("ntpd", "echo 'offset:+0.0'");
  run({RESTART_JOB});
  // The uptime above puts the boot at 1000000000 seconds after the epoch, which is 01:46:40 UTC on
  // that Sunday. With the minutes left out, a second's delay in the test cannot matter.
  EXPECT_THAT(read_text("/etc/banner"), HasSubstr("Sun Sep  9 01:"));
}

TEST_F(FirmwareTest, GivesAHangingTimeQueryFourSecondsAndThenAnInterrupt) {
  put("/etc/config/system", "config timeserver ntp\nlist server one\n");
  use_host_programs({"sleep"});
  // Notes the signal, ends its own sleep and leaves. The sleep runs in the background because a
  // shell handles a trap at once during wait, but not before a foreground command has ended.
  stand_in("ntpd", R"(for signal in INT TERM; do
      trap "kill \$!; echo $signal >\"\$IPKG_INSTROOT/signal\"; exit 1" $signal
    done
    sleep 60 & wait)");
  set_uptime(Seconds(60));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run({RESTART_JOB}).status, 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, Seconds(4));
  EXPECT_LT(waited, Seconds(8));
  EXPECT_EQ(read_text("/signal"), "INT\n");
  // No offset came and the node has been up for just 60 seconds, so the job stays scheduled for
  // another try.
  EXPECT_EQ(pending_tasks().size(), 1U);
}

TEST_F(FirmwareTest, TellsOnlyOfANewerVersion) {
  // Parts are compared as numbers, so 0.5.10 follows 0.5.9. Between equal versions the build
  // number decides if both have one: 3002 is newer than 3001, but a plain 0.5.6 is not newer than
  // 0.5.6-2885.
  const struct {
    const char *running, *latest;
    bool is_newer;
  } cases[] = {{"0.5.6-2885", "0.5.7", true},
               {"0.5.9-2885", "0.5.10", true},
               {"0.5.6-2885", "0.5.6-2885", false},
               {"0.5.6-2885", "0.5.6", false},
               {"0.5.7-unstable-3001", "0.5.7-3002", true},
               {"0.5.7-unstable-3001", "0.5.7-3001", false}};
  for (const auto& [running, latest, is_newer] : cases) {
    set_version(running);
    // The carriage return must not survive into the answer, which ends in a plain line break.
    offer(concat({latest, "\r\n"}));
    EXPECT_EQ(output_of({"get_qm_firmware_version_latest_stable_if_outdated"}),
              is_newer ? concat({latest, "\n"}) : "")
        << running << " " << latest;
  }
}

TEST_F(FirmwareTest, ComplainsOfAMissingConnectionOnlyAfterTenMinutes) {
  stand_in("wget", "exit 4");
  for (const int minutes : {10, 11}) {
    set_uptime(Minutes(minutes));
    EXPECT_EQ(output_of({"get_qm_firmware_version_latest_stable"}), "");
  }
  EXPECT_EQ(output_of({"get_qm_firmware_upgrade_image_url"}), "");
  EXPECT_THAT(log(), ElementsAre(HasSubstr("[ERROR] Failed to retrieve firmware version.")));
}

TEST_F(FirmwareTest, FindsTheImageOfExactlyThisModel) {
  // The model must match the whole first word: board-v2 comes first and is passed over for board,
  // and boar finds nothing. A tab separates as well as a space, words after the file name are
  // ignored, and broken JSON gives an empty answer.
  offer("\nboard-v2 two.bin\nboard\tone.bin further\n");
  for (const auto& [board, url] :
       UciSettings{{R"({"model": {"id": "board"}})",
                    "https://downloads.quelmar.example/openwrt/stable/latest/one.bin\n"},
                   {R"({"model": {"id": "boar"}})", ""},
                   {"{", ""}}) {
    put("/etc/board.json", board);
    EXPECT_EQ(output_of({"get_qm_firmware_upgrade_image_url"}), url) << board;
  }
}

}  // namespace
}  // namespace qm
