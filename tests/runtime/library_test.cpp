// The dispatcher, the module cache, the error convention and the log.
#include <filesystem>

#include "runtime/log.h"
#include "runtime/module_index.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

constexpr std::string_view SAMPLE_PATH = "/usr/lib/quelmar/sample.so";

class LibraryTest : public NodeTest {
 protected:
  // The copy fails if the file is already there, so a test installs the module once per path.
  static void install_sample(std::string_view path = SAMPLE_PATH) {
    std::filesystem::copy(QM_SAMPLE_MODULE, host_path(path));
  }

  /// Whether the next call writes the cache anew.
  static bool rebuilds() {
    // Before the first call there is no cache to link to. The error code keeps that from throwing,
    // and the cache written then has a single link, which counts as rebuilt.
    std::error_code missing;
    std::filesystem::create_hard_link(host_path(QM_SHELL_MINIMIZED), host_path("/tmp/old"),
                                      missing);
    EXPECT_EQ(output_of({"sample_greeting"}), "Hello\n");
    // A second name for the old cache makes its link count 2. A rebuild puts a new file in its
    // place with a count of 1, while a cache that is merely read keeps both names. This relies on
    // the cache being replaced, not rewritten in place.
    const bool rebuilt = std::filesystem::hard_link_count(host_path(QM_SHELL_MINIMIZED)) == 1;
    // The extra name must go, or the next attempt to link would fail and the answer would be
    // wrong.
    remove_file("/tmp/old");
    return rebuilt;
  }
};

TEST_F(LibraryTest, RefusesWhatIsNoOperationWithoutLogging) {
  // Neither a program, a module, a constant nor an empty name passes for an operation.
  for (const std::string name : {"nothing", "cat", "100-qm-core", "SCHEDULING_DIR", ""}) {
    const auto outcome = call({name});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, "qm-function: '" + name + "' is not a function\n");
  }
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(LibraryTest, LogsFailuresButNotFalseAnswers) {
  install_sample();
  // A false answer and a failure can share status 1, but only the failure is logged.
  EXPECT_EQ(call({"is_in_list", "b", "abc"}).status, 1);
  EXPECT_THAT(log(), IsEmpty());

  const auto failed = call({"sample_failure", "7", "two words"});
  EXPECT_EQ(failed.status, 7);
  EXPECT_EQ(failed.errors,
            "qm-function: It went wrong\nERROR [trapped]: 'sample_failure 7 two words'\n");
  EXPECT_EQ(call({}).status, 1);
  EXPECT_THAT(call({"get_random"}).errors, HasSubstr("Argument 1 is missing"));
  EXPECT_THAT(call({"get_random", "six"}).errors, HasSubstr("'six' is not a whole number"));
  // The entry quotes the operation and its arguments after a blank, which remains when there are
  // none. A call without a name appears as __main__.
  EXPECT_THAT(log(), ElementsAre("qm-function: ERROR [trapped]: 'sample_failure 7 two words'",
                                 "qm-function: ERROR [trapped]: '__main__ '",
                                 "qm-function: ERROR [trapped]: 'get_random '",
                                 "qm-function: ERROR [trapped]: 'get_random six'"));
}

TEST_F(LibraryTest, AFailureRepeatsNoControlOfItsCaller) {
  // An escape would clear the operator's terminal, and 0x9b starts one on a Latin-1 console.
  const auto failed = call({"get_random", "six\x1b[2J\x9b\xc0\x9b", "\r\n"});
  EXPECT_EQ(failed.errors,
            "qm-function: 'six?[2J??"
            "?' is not a whole number\n"
            "ERROR [trapped]: 'get_random six?[2J??? ? '\n");
  EXPECT_THAT(log(), ElementsAre("qm-function: ERROR [trapped]: 'get_random six?[2J??? ? '"));
}

TEST_F(LibraryTest, AnEntryPointFailsUnderItsOwnName) {
  // The entry is logged under "mine", the last part of the path given as the entry point, and not
  // under the helper's name.
  EXPECT_EQ(run({"/usr/lib/quelmar/qm-helper", "100-qm-core", "/hooks/mine"}).status, 1);
  EXPECT_THAT(log(), ElementsAre("mine: ERROR [trapped]: '__main__ '"));
}

TEST_F(LibraryTest, WorksForADaemonThatIgnoresItsChildren) {
  use_host_programs({"env"});
  // A program inherits an ignored SIGCHLD, and the system then discards the status of its
  // children. The operation must still learn how uci ended in order to fall back to "none".
  EXPECT_EQ(run({"env", "--ignore-signal=CHLD", "qm-function", "uci_get", "a.b.c", "none"}).output,
            "none\n");
}

TEST_F(LibraryTest, ModuleFilesComeAndGo) {
  EXPECT_FALSE(answer_of({"is_function_available", "sample_greeting"}));
  install_sample();
  EXPECT_EQ(output_of({"sample_greeting", "roof"}), "Hello, roof\n");
  // The module's extension is placed ahead of its own value. Once the file is removed, the
  // variable is gone as well.
  EXPECT_EQ(output_of({"get_variable", "SAMPLE_LIST"}), "added own\n");
  remove_file(SAMPLE_PATH);
  EXPECT_FALSE(answer_of({"is_function_available", "sample_greeting"}));
  for (const char* name : {"SAMPLE_LIST", "a b", "a;b", "1A", ""}) {
    EXPECT_EQ(call({"get_variable", name}).status, 1) << name;
  }
}

TEST_F(LibraryTest, RebuildsTheCacheOnlyWhenItIsStaleOrDamaged) {
  install_sample();
  EXPECT_TRUE(rebuilds());
  EXPECT_FALSE(rebuilds());

  // Modules and directory are made older than the cache, which is itself in the past. Only the
  // later touch of one module can then make it stale.
  for (const auto& path : find_files(QM_SHELL_MODULES_DIR)) set_modified(path, now() - Minutes(9));
  set_modified(QM_SHELL_MODULES_DIR, now() - Minutes(9));
  set_modified(QM_SHELL_MINIMIZED, now() - Minutes(5));
  EXPECT_FALSE(rebuilds());
  touch_file(SAMPLE_PATH);
  EXPECT_TRUE(rebuilds());
  EXPECT_FALSE(rebuilds());

  const auto whole = read_text(QM_SHELL_MINIMIZED);
  // Each damaged copy is newer than the modules, so its date alone would not give it away. The
  // damage is an empty file, half a file, a lost operation and a module path that leads out of the
  // directory.
  for (const auto& damaged : {std::string(), whole.substr(0, whole.size() / 2),
                              replace_all(whole, "o sample_greeting sample.so\n", ""),
                              replace_all(whole, " sample.so", " ../../../tmp/evil.so")}) {
    put(QM_SHELL_MINIMIZED, damaged);
    EXPECT_TRUE(rebuilds());
  }
  output_of({"clear_caches"});
  EXPECT_FALSE(file_exists(QM_SHELL_MINIMIZED));
}

TEST_F(LibraryTest, ABrokenModuleOrAnUnwritableCacheStopsNothing) {
  install_sample();
  // A directory with something in it cannot be replaced by a file, so the cache cannot be written.
  // The operation answers all the same.
  make_directories(concat({QM_SHELL_MINIMIZED, "/in the way"}));
  EXPECT_EQ(output_of({"sample_greeting"}), "Hello\n");
  put("/usr/lib/quelmar/broken.so", "no shared object");
  EXPECT_EQ(output_of({"sample_greeting"}), "Hello\n");
  // The single entry is for the broken module; the blocked cache leaves none.
  EXPECT_THAT(log(), ElementsAre(HasSubstr("[ERROR] Failed to load module broken.so")));
}

TEST_F(LibraryTest, TracesOperationsAndPrograms) {
  set_environment("QM_DEBUG", "1");
  EXPECT_EQ(call({"uci_get", "a.b.c"}).errors, "+ uci_get a.b.c\n+ run uci -q -n export a\n");
}

TEST_F(LibraryTest, LogsDebugMessagesOnlyWhenAsked) {
  output_of({"msg_debug", "unset"});
  put("/etc/config/qm-core", "config settings 'settings'\n option debug 'off'\n");
  output_of({"msg_debug", "off"});
  // Only the exact spelling 'off' keeps debug messages away: 'Off' lets the next one through.
  put("/etc/config/qm-core", "config settings 'settings'\n option debug 'Off'\n");
  output_of({"msg_debug", "two\nlines"});
  // An empty message leaves no entry.
  output_of({"msg_info", ""});
  EXPECT_THAT(log(), ElementsAre("qm-function: two lines"));
}

TEST_F(LibraryTest, LogsAnErrorAsOneEntry) {
  // At 999 characters the message is longer than the 414 that split_message puts on a line, yet it
  // must remain one entry.
  const auto message = join(Strings(200, "word"), " ");
  // A line break or a tab parts words, as in any other entry; an escape would steer the terminal.
  const auto outcome = call({"msg_error", message + "\nsecond\tline\x1b[2J"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(
      outcome.errors,
      ::testing::MatchesRegex("qm-function\\[[0-9]+\\]: \\[ERROR\\] word.* second line\\?\\[2J\n"));
  EXPECT_THAT(log(), ElementsAre("qm-function: [ERROR] " + message + " second line?[2J"));
}

TEST(SplitMessage, FillsLinesOf414CharactersAndLosesNothing) {
  const std::string a(412, 'a');
  // With 412 letters, " b" just fits into 414 and " bc" does not; the blank at the break is
  // dropped. A word of 416 letters starts on a line of its own and is cut after 414, leaving "aa
  // c". Blanks alone give no line.
  const std::pair<std::string, Strings> cases[] = {
      {a + " b", {a + " b"}},
      {a + " bc", {a, "bc"}},
      {"a\t\tb\nc", {"a  b c"}},
      {"b " + a + "aaaa c", {"b", a + "aa", "aa c"}},
      {" \n", {}},
  };
  for (const auto& [message, lines] : cases) EXPECT_EQ(split_message(message), lines);
}

}  // namespace
}  // namespace qm
