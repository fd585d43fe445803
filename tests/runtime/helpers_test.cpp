// Locks, time stamps, file editing, process checks, downloads and the small logs.
#include <filesystem>

#include "runtime/banner.h"
#include "runtime/custom_log.h"
#include "runtime/lock.h"
#include "runtime/random.h"
#include "runtime/system_state.h"
#include "runtime/text.h"
#include "runtime/timestamps.h"
#include "tests/runtime/race.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

using HelpersTest = NodeTest;

constexpr std::string_view LOCK = "/var/run/test.lock";

// The second race starts with a lock file 17 minutes old, past the limit of 15. A taker that
// clears the aged lock must not also clear the fresh one that a quicker taker has just made, or
// two of them would win.
TEST_F(HelpersTest, ExactlyOneOf32TakersWinsAFreeOrAgedLock) {
  // A wait of zero seconds makes the losers give up at once, so each process answers after a
  // single attempt.
  const auto take = [](int) { return acquire_lock(LOCK, Minutes(15), Seconds(0)); };
  for (int round = 0; round < 3; ++round) {
    // The winner of the round before leaves its file behind, so it has to go before the lock
    // counts as free again.
    remove_file(LOCK);
    EXPECT_EQ(race(32, take), 1);
    set_modified(LOCK, now() - Minutes(17));
    EXPECT_EQ(race(32, take), 1);
  }
}

// Ages are counted between whole minutes on the clock, not between exact times. A lock is held
// while that difference lies between 0 and 15, and a file from a later minute does not hold it.
TEST_F(HelpersTest, AFileAgesByTheNumbersOfMinutes) {
  // In the middle of a minute, so that the minute does not turn during the test.
  shift_clock(Seconds(10 - epoch_seconds().count() % 60));
  const auto minute = std::chrono::floor<Minutes>(now());
  // No file exists yet, and a missing file means a free lock. The touch that follows creates the
  // file whose date the cases change.
  EXPECT_TRUE(is_lock_available(LOCK, Minutes(15)));
  touch_file(LOCK);
  // With the clock at 12:00:10, the files date from 12:00:59 (same minute, held), 12:01:00 (next
  // minute, free), 11:45:00 (15 minutes, still held) and 11:44:59 (minute 11:44, so 16 minutes,
  // free).
  const std::pair<Seconds, bool> cases[] = {{Seconds(59), false},
                                            {Seconds(60), true},
                                            {-Minutes(15), false},
                                            {-Minutes(15) - Seconds(1), true}};
  for (const auto& [offset, available] : cases) {
    set_modified(LOCK, minute + offset);
    EXPECT_EQ(is_lock_available(LOCK, Minutes(15)), available) << offset.count();
  }
}

TEST_F(HelpersTest, ATakerWaitsInRandomStepsAndThenGivesUp) {
  EXPECT_TRUE(answer_of({"acquire_lock", std::string(LOCK), "15", "30"}));
  // A free lock is taken without any sleep. This also shows that the sleeps added up below belong
  // to the second taker alone.
  EXPECT_THAT(sleeps(), IsEmpty());
  EXPECT_FALSE(answer_of({"acquire_lock", std::string(LOCK), "15", "30"}));
  int waited = 0;
  for (const auto& seconds : sleeps()) waited += std::stoi(seconds);
  // The steps are random, so their sum need not hit the 30 seconds that were asked for. The bounds
  // allow it to stop up to 5 seconds short or run up to 9 over.
  EXPECT_THAT(waited, ::testing::AllOf(::testing::Ge(25), ::testing::Le(39)));
  EXPECT_THAT(log(), ElementsAre("qm-function: Failed to acquire lock file: /var/run/test.lock"));
}

TEST_F(HelpersTest, UptimeStampsExpireAndWarnOfTheFuture) {
  // The 59 seconds must not round the uptime up: 100 minutes and 59 seconds still count as 100.
  set_uptime(Minutes(100) + Seconds(59));
  EXPECT_EQ(output_of({"get_uptime_minutes"}), "100\n");
  // At minute 100 the stamp 70 is 30 minutes old, which already counts as older, while 71 is only
  // 29. An empty stamp counts as expired, and so does 110 from the future, but only that last one
  // logs a warning.
  const std::pair<const char*, bool> cases[] = {
      {"", true}, {"70", true}, {"71", false}, {"110", true}};
  for (const auto& [stamp, older] : cases) {
    EXPECT_EQ(answer_of({"is_timestamp_older_minutes", stamp, "30"}), older) << stamp;
  }
  EXPECT_THAT(log(), ElementsAre("qm-function: WARNING: Timestamp from future found: 110 "
                                 "(minutes since epoch)"));
}

TEST_F(HelpersTest, RandomNumbersKeepTheirRange) {
  Strings drawn;
  for (int count = 0; count < 200; ++count) {
    drawn.push_back(decimal(get_random(3)));
    // Integer division gives 1 only for 1000000 to 1999999. However large the limit, a draw stays
    // in that range, so callers cannot count on an even spread up to a large limit.
    EXPECT_EQ(get_random(100000000) / 1000000, 1);
  }
  // The limit itself is never drawn, so a limit of 3 gives 0 to 2. With 200 draws it is
  // practically impossible for one of the three to be missing.
  EXPECT_THAT(sorted_unique(drawn), ElementsAre("0", "1", "2"));
  // A limit of zero leaves no number to draw and is refused.
  EXPECT_EQ(call({"get_random", "0"}).status, 1);
}

TEST_F(HelpersTest, UpdatesAFileOnlyWhenItChanges) {
  EXPECT_TRUE(answer_of({"update_file_if_changed", "/etc/new/file"}, "text"));
  // Line breaks at the end do not count in the comparison, and the file keeps exactly one. The
  // answer is therefore false although the two inputs differ in bytes.
  EXPECT_FALSE(answer_of({"update_file_if_changed", "/etc/new/file"}, "text\n\n"));
  EXPECT_EQ(read_text("/etc/new/file"), "text\n");
  // The parent of this path is a regular file, so the write cannot succeed. Status 2 keeps such a
  // failure apart from status 1, which means that nothing changed.
  const auto failed = call({"update_file_if_changed", "/etc/new/file/below"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_THAT(failed.errors, HasSubstr("ERROR [trapped]"));
}

TEST_F(HelpersTest, ReplacersOfAFileTakeTurnsAndFollowNoPlantedDraft) {
  put("/etc/victim", "untouched");
  // The link occupies a name that a draft of the file might use. Writing through it would change
  // the victim instead of the draft.
  create_link("/etc/config/.file.new", "/etc/victim");
  const auto replace = [](int number) {
    // The letter gives away the length: number 3 writes 50003 times 'D'. A reader can thus tell a
    // whole file from a cut or mixed one without knowing who wrote it.
    const std::string content(50000 + number, static_cast<char>('A' + number));
    replace_file("/etc/config/file", content);
    const auto seen = read_text("/etc/config/file");
    // Another process may have replaced the file since, so any complete content will do, not just
    // the one written here.
    return !seen.empty() && seen == std::string(50000 + seen[0] - 'A', seen[0]);
  };
  // One replacement without rivals comes first, while the link is still in place. The race then
  // shows that simultaneous writers do not disturb each other.
  EXPECT_TRUE(replace(0));
  EXPECT_EQ(race(32, replace), 32);
  // Neither the link nor any draft may remain beside the finished file.
  EXPECT_THAT(list_directory("/etc/config"), ElementsAre("file"));
  EXPECT_EQ(read_text("/etc/victim"), "untouched");
}

TEST_F(HelpersTest, TheHolderOfADirectoryCanHaveAnotherProgramReplaceAFileInIt) {
  put("/etc/banner", "header\n");
  // The other program replaces /etc/banner while this process holds the lock on /etc and waits for
  // it to end. If it waited for the same lock, neither could go on, and the time limit turns that
  // standstill into a failed test.
  const DirectoryLock lock("/etc");
  EXPECT_TRUE(Command({"qm-function", "clean_restart_log"}).time_limit(Seconds(60)).run().ok());
}

TEST_F(HelpersTest, EditsALineInAFile) {
  // The first match is replaced in its place and later ones are dropped; without a match the line
  // goes to the end, and an empty line only deletes. In the first case the indented "key 1"
  // matches the anchored pattern, "b " loses its trailing blank, and the last line gets its line
  // break.
  const struct {
    const char* before;
    const char* line;
    const char* after;
  } cases[] = {{"a\n  key 1\n\nb \nkey 2", "key 3", "a\nkey 3\n\nb\n"},
               {"a\n", "key 3", "a\nkey 3\n"},
               {"key 1\na\nkey 2\n", "", "a\n"}};
  for (const auto& edit : cases) {
    put("/etc/file", edit.before);
    line_in_file("/etc/file", "^key [0-9]\\{1,\\}$", edit.line);
    EXPECT_EQ(read_text("/etc/file"), edit.after);
  }
  // A missing file is created rather than reported as a failure.
  output_of({"line_in_file", "/etc/missing", "key", "key 1"});
  EXPECT_EQ(read_text("/etc/missing"), "key 1\n");
}

TEST_F(HelpersTest, ChecksProcessesAndMemory) {
  make_directories("/proc/412");
  std::filesystem::create_symlink("/usr/sbin/openvpn", host_path("/proc/412/exe"));
  // The number is found behind other text, as in "pid: 412". No process 413 is set up, and "none"
  // holds no number, so both count as not running.
  const std::pair<const char*, bool> cases[] = {
      {"pid: 412\n", true}, {"413", false}, {"none", false}};
  for (const auto& [content, running] : cases) {
    put("/var/run/pid", content);
    EXPECT_EQ(check_pid_file("/var/run/pid", "openvpn"), running) << content;
    // The program's name must match as a whole: "vpn" is only a part of "openvpn".
    EXPECT_FALSE(check_pid_file("/var/run/pid", "vpn"));
  }
  // 129023 kB divided by 1024 is 125.99, and the fraction is cut off, not rounded.
  put("/proc/meminfo", "MemTotal:         129023 kB\nMemFree:           1 kB\n");
  EXPECT_EQ(output_of({"get_memory_size"}), "125\n");
  // The last case of the loop left "none" in the file, which makes 4 bytes.
  EXPECT_EQ(output_of({"get_filesize", "/var/run/pid"}), "4\n");
  EXPECT_EQ(output_of({"get_filesize", "/missing"}), "");
}

TEST_F(HelpersTest, ADelayedCallRunsDetachedAndUninterpreted) {
  stand_in("late", "echo noise");
  // A delay that is no number, or is below zero, fails in the caller, before anything goes to the
  // background.
  for (const char* delay : {"soon", "-1"}) {
    EXPECT_EQ(call({"run_delayed_in_background", delay, "late"}).status, 1) << delay;
  }
  // The empty output shows that the program's noise does not reach the caller. "a; b" must arrive
  // as one argument, for a shell would take the semicolon as the end of the command.
  EXPECT_EQ(output_of({"run_delayed_in_background", "600", "late", "a; b"}), "");
  output_of({"run_delayed_in_background", "1", "msg_info", "an operation"});
  // The callers return before their delayed calls have run, so the records have to be awaited.
  eventually([] { return !calls().empty() && log().size() >= 3; });
  EXPECT_THAT(calls(), ElementsAre("late a; b"));
  EXPECT_THAT(log(), Contains("qm-function: an operation"));
  // The two calls run independently and may record their sleeps in either order, hence the
  // sorting.
  EXPECT_THAT(sorted(sleeps()), ElementsAre("1", "600"));
}

TEST_F(HelpersTest, DownloadsWithThePlatformsClient) {
  stand_in("wget", "printf body");
  EXPECT_EQ(output_of({"http_request", "https://a.example/b"}), "body");
  EXPECT_THAT(calls(), ElementsAre("wget -q -O - https://a.example/b"));
  // This download breaks off after part of the body. The part is withheld and the client's status
  // 4 is passed on, so a caller cannot mistake it for a complete answer.
  stand_in("wget", "printf half; exit 4");
  const auto failed = call({"http_request", "https://a.example/b"});
  EXPECT_EQ(failed.status, 4);
  EXPECT_EQ(failed.output, "");
}

TEST_F(HelpersTest, TheBannerGetsOneMarkerAndPaddedEvents) {
  const std::string head = " header\n ------------------- system events -------------------\n";
  const std::string long_event(60, 'x');
  put("/etc/banner", " header\n");
  output_of({"add_banner_event", "olsrd2 restart", "Fri Feb 26 09:11:21 CET 2021"});
  output_of({"add_banner_event", long_event, "now"});
  // Dashes fill the first event up to 54 characters, the width of the marker line. The second is
  // already longer than that and still ends in one dash. Both stand below a single marker.
  EXPECT_EQ(read_text("/etc/banner"),
            head + " - Fri Feb 26 09:11:21 CET 2021 - olsrd2 restart -----\n - now - " +
                long_event + " -\n");
  // Cleaning removes the events but keeps the marker and what stands above it.
  output_of({"clean_restart_log"});
  EXPECT_EQ(read_text("/etc/banner"), head);

  // A banner that mentions clean_restart_log gets no marker, only the event.
  put("/etc/banner", "use clean_restart_log\n");
  // The shift sets the clock to midnight UTC on Monday, 1 February 2021. An event without a time
  // takes the current one, and a day of one digit is padded with a blank. The seconds are left
  // unchecked because the clock runs on.
  shift_clock(Seconds(1612137600) - epoch_seconds());
  output_of({"add_banner_event", "x"});
  EXPECT_THAT(read_lines("/etc/banner"),
              ElementsAre("use clean_restart_log", StartsWith(" - Mon Feb  1 00:00:")));
}

TEST_F(HelpersTest, ACustomLogLosesItsOldestLinesAbove10000Bytes) {
  // A log that does not exist yet reads as empty.
  EXPECT_EQ(output_of({"get_custom_log_content", "test"}), "");
  append_to_custom_log("test", "up", "Connecting");
  const auto line = read_text("/var/log/test.log");
  EXPECT_THAT(line, EndsWith(" openvpn [up]: Connecting\n"));

  // The filler is made of empty lines of one byte each, sized so that the next entry brings the
  // file to exactly 10000 bytes, which is still allowed.
  put("/var/log/test.log", std::string(10000 - line.size(), '\n'));
  append_to_custom_log("test", "up", "Connecting");
  EXPECT_EQ(get_filesize("/var/log/test.log"), 10000);
  append_to_custom_log("test", "up", "Connecting");
  // The second entry exceeds the limit and costs the 30 oldest lines, here 30 bytes. Trimming goes
  // by lines, so the file may remain above 10000 bytes afterwards.
  EXPECT_EQ(get_custom_log_content("test").size(), 10000 + line.size() - 30);
}

// The three functions judge differently. Only ASCII controls count for has_control_characters;
// printable also replaces C1 controls and stray bytes by question marks; with_valid_utf8 repairs
// stray bytes and leaves controls alone.
TEST(TextTest, FindsAndDefusesControlCharactersAndStrayBytes) {
  // "\xef\xbf\xbd" is U+FFFD, where a reader of UTF-8 sees a byte that belongs to no character.
  struct Case {
    std::string text;
    bool has_control;
    std::string shown;
    std::string valid;
  };
  // Each stray byte is replaced singly, so a cut "\xe2\x82" gives two marks, while the valid
  // two-byte control "\xc2\x9b" gives one. Literals are split after "\x9b" because the digits
  // behind it would otherwise join the escape, and the text with a zero byte needs its length
  // stated.
  const std::vector<Case> cases = {
      {"plain text, ümlauts & all", false, "plain text, ümlauts & all",
       "plain text, ümlauts & all"},
      {"", false, "", ""},
      {"two\nlines", true, "two?lines", "two\nlines"},
      {"tab\tand\rreturn", true, "tab?and?return", "tab\tand\rreturn"},
      {"\x1b[2Jcleared", true, "?[2Jcleared", "\x1b[2Jcleared"},
      {std::string("nul\0byte", 8), true, "nul?byte", std::string("nul\0byte", 8)},
      {"del\x7f", true, "del?", "del\x7f"},
      {"csi \xc2\x9b"
       "31m",
       false, "csi ?31m",
       "csi \xc2\x9b"
       "31m"},
      {"no-break\xc2\xa0space", false, "no-break\xc2\xa0space", "no-break\xc2\xa0space"},
      // A console that reads Latin-1 takes a lone 0x9b for the start of an escape sequence.
      {"latin-1 csi \x9b"
       "2J",
       false, "latin-1 csi ?2J",
       "latin-1 csi \xef\xbf\xbd"
       "2J"},
      {"overlong \xc0\x9b", false, "overlong ??", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong slash \xe0\x80\xaf", false, "overlong slash ???",
       "overlong slash \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate \xed\xa0\x80", false, "surrogate ???",
       "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"beyond \xf4\x90\x80\x80", false, "beyond ????",
       "beyond \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xff\xfe", false, "??", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"cut \xc2", false, "cut ?", "cut \xef\xbf\xbd"},
      {"cut \xe2\x82 short", false, "cut ?? short", "cut \xef\xbf\xbd\xef\xbf\xbd short"},
      {"euro \xe2\x82\xac, emoji \xf0\x9f\x98\x80, last \xf4\x8f\xbf\xbf", false,
       "euro \xe2\x82\xac, emoji \xf0\x9f\x98\x80, last \xf4\x8f\xbf\xbf",
       "euro \xe2\x82\xac, emoji \xf0\x9f\x98\x80, last \xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_control_characters(c.text), c.has_control) << c.text;
    EXPECT_EQ(printable(c.text), c.shown) << c.text;
    EXPECT_EQ(with_valid_utf8(c.text), c.valid) << c.text;
  }
}

}  // namespace
}  // namespace qm
