// Configuration access, change hooks and the state of optional modules.
#include "runtime/config_store.h"

#include <chrono>
#include <functional>
#include <thread>

#include "runtime/change_hooks.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/optional_modules.h"
#include "tests/runtime/race.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

// Starts each test from the same three packages, already read into this process, so that an edit
// which relied on an outdated read would show.
class ConfigStoreTest : public NodeTest {
 protected:
  ConfigStoreTest() { put_packages(); }

  /// Lays out the packages afresh, with nothing staged, and reads them, as a program that has
  /// looked at them before it edits.
  static void put_packages() {
    // uci keeps staged changes here, apart from the files. Left in place, they would show through
    // the packages written below.
    remove_tree("/tmp/.uci");
    remove_file("/etc/config/qm-core");
    // The sections stand in another order than their names sort, so a test can tell file order
    // from name order. The networks are a list in one zone and a single option with blanks in the
    // other, and the unnamed zone has its name as a list.
    put("/etc/config/firewall", R"(
config zone 'second'
  option name 'lan'
  list network 'a'
  list network 'b'
config zone 'first'
  option name 'lan'
  option network 'c d e'
config zone
  list name 'lan'
)");
    put("/etc/config/network", "config interface 'lan'\n");
    // Forgetting comes before reading: otherwise the read could be answered with what this process
    // still holds from an earlier round.
    for (const char* package : {"firewall", "network", "qm-core"}) {
      uci_forget(package);
      uci_sections(package);
    }
  }

  /// The packages with their staged changes, anonymous sections under their internal names.
  static std::string shown() {
    std::string text;
    for (const char* package : {"firewall", "network", "qm-core"}) {
      // A separate uci process sees what is stored and staged, not what this process remembers. A
      // missing package adds nothing to the text.
      text += run({"uci", "-q", "-X", "show", package}).output;
    }
    return text;
  }
};

TEST_F(ConfigStoreTest, ReadsNeverFail) {
  // Of three zones, index -2 is 'first', and index 3 is past the end, so the given default is
  // printed. A single option splits at blanks when read as a list. Finding all sections sorts them
  // by name, while finding the first goes by file order. A condition compares the whole value:
  // network=a does not match "a b", and the unnamed zone's list does not match name=lan.
  const std::pair<Strings, const char*> cases[] = {
      {{"uci_get", "firewall.second.network"}, "a b\n"},
      {{"uci_get", "firewall.@zone[-2].network", "unused"}, "c d e\n"},
      {{"uci_get", "firewall.first"}, "zone\n"},
      {{"uci_get", "firewall.@zone[3].name", "1"}, "1\n"},
      {{"uci_get", "missing.a.b", ""}, ""},
      {{"uci_get_list", "firewall.first.network"}, "c\nd\ne\n"},
      {{"uci_get_list_index", "firewall.second.network", "b"}, "1\n"},
      {{"uci_get_list_index", "firewall.second.network", "c"}, ""},
      {{"find_all_uci_sections", "firewall", "zone", "name=lan"},
       "firewall.first\nfirewall.second\n"},
      {{"find_first_uci_section", "firewall", "zone", "name=lan"}, "firewall.second\n"},
      {{"find_first_uci_section", "firewall", "zone", "name=lan", "network=a"}, ""},
  };
  for (const auto& [arguments, output] : cases) EXPECT_EQ(output_of(arguments), output);
  // Only the five exact words below are false. Empty text, "No" with a capital and "0 no" all
  // count as true.
  for (const char* text : {"", "No", "1", "0 no"}) EXPECT_TRUE(uci_is_true(text)) << text;
  for (const char* text : {"0", "no", "n", "off", "false"}) EXPECT_FALSE(uci_is_true(text)) << text;
}

TEST_F(ConfigStoreTest, AnyTextOfOneLineSurvivesTheStore) {
  // Quotes, backslashes, a comment sign, a leading dash and text that reads like a batch command
  // would each change meaning if they were passed on unquoted.
  for (const char* text : {"it's", "'\\''", "\" # \\", "-q", "a=b.c", "set network.lan.evil=1"}) {
    uci_set("network.lan.single", text);
    uci_set_options("network.lan", {{"batched", text}});
    uci_commit("network");
    const auto section = uci_section("network.lan").value();
    // A third option would mean that the last text was carried out as a command instead of being
    // stored.
    EXPECT_EQ(section.options.size(), 2U);
    EXPECT_TRUE(section.matches({{"single", text}, {"batched", text}})) << text;
  }
  // Setting options does not create the section they belong to.
  EXPECT_THROW(uci_set_options("network.missing", {{"a", "b"}}), Failure);
}

TEST_F(ConfigStoreTest, AControlCharacterFailsTheWholeEditAndStagesNothing) {
  using Edit = std::function<void(const std::string&)>;
  // Each edit comes with the path that its error must name. Where the option's name itself is the
  // bad text, the path stops at the dot before it.
  const std::pair<const char*, Edit> edits[] = {
      {"network.lan.single", [](const auto& text) { uci_set("network.lan.single", text); }},
      {"network.lan.batched",
       [](const auto& text) {
         // The valid option stands first, so a check made option by option would already have
         // staged it when the second one fails.
         uci_set_options("network.lan", {{"proto", "static"}, {"batched", text}});
       }},
      {"network.lan.",
       [](const auto& text) {
         uci_set_options("network.lan", {{text, "1"}});
       }},
      {"firewall.@rule.name",
       [](const auto& text) {
         uci_add_section("firewall", "rule", {{"src", "a"}, {"name", text}});
       }},
      {"firewall.second.network",
       [](const auto& text) { uci_add_list("firewall.second.network", text); }},
      {"firewall.second.network",
       [](const auto& text) {
         // As above, the valid item comes before the bad one and must not be staged either.
         uci_replace_list("firewall.second.network", {"x", text});
       }},
      {"network.lan", [](const auto& text) { uci_rename("network.lan", text); }},
  };
  for (const char* text : {"a\nset network.lan.evil=1", "a\tb", "\x01", "\x7f"}) {
    for (const auto& [path, edit] : edits) {
      try {
        edit(text);
        ADD_FAILURE() << path << " took " << printable(text);
      } catch (const Failure& failure) {
        EXPECT_THAT(failure.what(), HasSubstr(concat({"Cannot change ", path})));
        // The message must not repeat the refused characters, since it may end up on a terminal or
        // in a log.
        EXPECT_FALSE(has_control_characters(failure.what()));
      }
    }
  }
  EXPECT_THAT(call({"uci_add_list", "firewall.first.network", "a\nb"}).errors,
              StartsWith("qm-function: Cannot change firewall.first.network: the configuration "
                         "takes no control character\n"));
  // Covers all the edits above at once, whichever package they were meant for.
  EXPECT_EQ(run({"uci", "changes"}).output, "");
}

TEST_F(ConfigStoreTest, EditsThatChangeNothingStageNothing) {
  output_of({"uci_add_list", "firewall.second.network", "a"});
  output_of({"uci_delete_list", "firewall.second.network", "c"});
  // The list already holds a and b, so neither the other order nor the repeated b counts as a
  // change.
  output_of({"uci_replace_list", "firewall.second.network"}, "b\na\nb\n");
  output_of({"uci_delete", "firewall.second.missing"});
  EXPECT_FALSE(answer_of({"create_uci_section_if_missing", "firewall", "zone", "name=lan"}));
  EXPECT_FALSE(uci_has_changes("firewall"));
}

TEST_F(ConfigStoreTest, EditsListsAndSections) {
  const auto* list = "firewall.second.network";
  // The repeated z is dropped and the first one keeps its place, giving z, a, m. Adding b and
  // deleting a then leave z, m, b.
  uci_replace_list(list, {"z", "a", "z", "m"});
  uci_add_list(list, "b");
  uci_delete_list(list, "a");
  EXPECT_THAT(uci_get_list(list), ElementsAre("z", "m", "b"));
  // An empty replacement removes the option itself, so that a search no longer finds it.
  uci_replace_list(list, {});
  EXPECT_FALSE(uci_find(list));
  // Works on a single option with blanks too: 'c d e' without d leaves c and e.
  uci_delete_list("firewall.first.network", "d");
  EXPECT_THAT(uci_get_list("firewall.first.network"), ElementsAre("c", "e"));

  // Only the first "=" parts name from value, so the second condition is the name "b=c".
  const Strings create{"create_uci_section_if_missing", "firewall", "rule", "src=a", "name=b=c"};
  EXPECT_THAT(uci_sections("firewall", "rule"), IsEmpty());
  EXPECT_TRUE(answer_of(create));
  EXPECT_FALSE(answer_of(create));
  EXPECT_EQ(uci_get("firewall.@rule[0].name"), "b=c");
}

// An edit that looks before it stages looks in its turn: else two programs that both find an item
// or a section missing both add it.
TEST_F(ConfigStoreTest, EightEditsAtOnceLeaveWhatEightInTurnLeave) {
  using Edit = std::function<bool()>;
  // Gives an edit without an answer the answer true, so that it can be counted like one that
  // reports whether it created something.
  const auto done = [](const std::function<void()>& edit) -> Edit {
    return [edit] { return edit(), true; };
  };
  const std::pair<const char*, Edit> edits[] = {
      {"replace a missing list", done([] {
         uci_replace_list("firewall.first.new", {"a", "b", "a"});
       })},
      {"replace a list", done([] {
         uci_replace_list("firewall.second.network", {"b", "x"});
       })},
      {"add to a list", done([] { uci_add_list("firewall.second.network", "x"); })},
      {"delete from a list", done([] { uci_delete_list("firewall.first.network", "d"); })},
      {"set and delete options", done([] {
         // The empty value deletes the option, so this edit both sets and deletes.
         uci_set_options("firewall.first", {{"name", ""}, {"masq", "1"}});
       })},
      {"delete an option", done([] { uci_delete("firewall.second.name"); })},
      {"create a section",
       [] {
         // The one edit with an answer of its own: in turn, only the first of the eight creates
         // the section, so in the race exactly one may say true.
         return create_uci_section_if_missing("firewall", "rule", {{"src", "a"}});
       }},
      {"find or add a section", done([] {
         find_or_add_uci_section("firewall", "rule", {{"src", "a"}});
       })},
      {"prepare the settings", done(prepare_qm_uci_settings)},
  };
  constexpr int count = 8;
  for (const auto& [name, edit] : edits) {
    put_packages();
    int answers = 0;
    // The run in turn sets the standard, both for the number of true answers and for the resulting
    // packages.
    for (int turn = 0; turn < count; ++turn) answers += edit() ? 1 : 0;
    const auto in_turn = shown();
    put_packages();
    // The name is bound anew because a lambda cannot portably capture a structured binding. An
    // edit that throws counts as a false answer.
    const auto answer = [&edit = edit](int) {
      bool answered = false;
      return succeeds([&] { answered = edit(); }) && answered;
    };
    EXPECT_EQ(race(count, answer), answers) << name;
    // The answers alone would miss an item that was added twice, as edits without an answer say
    // true either way.
    EXPECT_EQ(shown(), in_turn) << name;
  }
}

// What this program read before another program changed the package must not make an edit skip
// the work that the change made needed again: that edit would be lost.
TEST_F(ConfigStoreTest, AnEditDoesNotTrustWhatItReadBeforeAnotherProgramsEdit) {
  // The steps of one case: this program has read the packages, another one changes them, this one
  // edits, and is_done looks at the outcome. For example, the list read is "a b" and the other
  // program deletes b. An edit that adds b and trusts the old read would find it there and do
  // nothing.
  struct Case {
    const char* name;
    std::function<void()> other_program;
    std::function<void()> edit;
    std::function<bool()> is_done;
  };
  const auto* list = "firewall.second.network";
  const Case cases[] = {
      {"add to a list", [=] { uci_delete_list(list, "b"); }, [=] { uci_add_list(list, "b"); },
       [=] { return uci_is_in_list(list, "b"); }},
      {"delete from a list", [=] { uci_add_list(list, "x"); }, [=] { uci_delete_list(list, "x"); },
       [=] { return !uci_is_in_list(list, "x"); }},
      {"replace a list", [=] { uci_replace_list(list, {"x"}); },
       [=] {
         uci_replace_list(list, {"a", "b"});
       },
       [=] { return uci_get(list) == "a b"; }},
      {"set an option", [] { uci_set("firewall.second.name", "wan"); },
       [] {
         uci_set_options("firewall.second", {{"name", "lan"}});
       },
       [] { return uci_get("firewall.second.name") == "lan"; }},
      {"delete an option", [] { uci_set("firewall.second.masq", "1"); },
       [] { uci_delete("firewall.second.masq"); },
       [] { return !uci_find("firewall.second.masq"); }},
      {"create a section", [] { uci_delete("firewall.first"); },
       [] {
         create_uci_section_if_missing("firewall", "zone", {{"network", "c d e"}});
       },
       [] {
         return find_first_uci_section("firewall", "zone", {{"network", "c d e"}}).has_value();
       }},
      {"prepare the settings", [] { uci_delete("qm-core.settings"); }, prepare_qm_uci_settings,
       [] { return uci_find("qm-core.settings").has_value(); }},
      // What the store cannot do, a migration does to the file itself.
      {"add to a list that a migration rewrote",
       [] {
         // Changes the file and stages nothing, so a look at the staged changes alone would not
         // reveal it.
         uci_rewrite_file("firewall", [](const std::string& text) {
           return replace_all(text, "list network 'b'", "");
         });
       },
       [=] { uci_add_list(list, "b"); }, [=] { return uci_is_in_list(list, "b"); }},
      // The package manager and the operator run the store without taking turns.
      {"add to a list that a program without turns changed",
       [] {
         // uci itself knows nothing of the count under /var/lock/qm-uci, so that count stays as it
         // was.
         run({"uci", "del_list", "firewall.second.network=b"});
       },
       [=] { uci_add_list(list, "b"); }, [=] { return uci_is_in_list(list, "b"); }},
      // The package manager gives a file the time that it has in the package, and a file system
      // that keeps whole seconds gives two commits within one second the same.
      {"add to a list whose file was replaced by one of the same size and time",
       [] {
         const auto* path = "/etc/config/firewall";
         const auto text = replace_all(read_text(path), "network 'b'", "network 'x'");
         // 'x' is as long as 'b' and the old modification time is put back, so neither size nor
         // time gives the change away.
         replace_file(path, text, {}, file_status(path).value().modified);
       },
       [=] { uci_add_list(list, "b"); }, [=] { return uci_is_in_list(list, "b"); }},
  };
  for (const auto& [name, other_program, edit, is_done] : cases) {
    put_packages();
    // The settings must exist and have been read before the other program deletes them. Otherwise
    // the case that prepares them would pass without any outdated read.
    prepare_qm_uci_settings();
    uci_set("qm-core.settings.debug", "1");
    uci_sections("qm-core");
    // The other program runs while this one waits for no program, so this one's reads stay.
    race(1, [&other_program = other_program](int) { return other_program(), true; });
    edit();
    // Makes is_done look at the store, not at what the edit left in this process.
    for (const char* package : {"firewall", "qm-core"}) uci_forget(package);
    EXPECT_TRUE(is_done()) << name;
  }
}

// The count of a package's edits may go missing, or be left empty by a writer that was killed. It
// then starts afresh, and a read from before must not match the count of a later edit.
TEST_F(ConfigStoreTest, ACountThatStartsAfreshMatchesNoReadFromBefore) {
  const auto* list = "firewall.second.network";
  const std::pair<const char*, std::function<void()>> losses[] = {
      {"missing", [] { remove_file("/var/lock/qm-uci/firewall"); }},
      {"empty", [] { put("/var/lock/qm-uci/firewall", ""); }},
  };
  for (const auto& [name, lose_count] : losses) {
    // Starts each round without a count, so the edit that adds x is the first one counted.
    remove_file("/var/lock/qm-uci/firewall");
    put_packages();
    uci_add_list(list, "x");
    uci_sections("firewall");
    // After the loss, deleting b is again the first edit counted. If a count started from the same
    // value each time, the read made after adding x would match it, and adding b below would be
    // skipped because that read still shows b.
    race(1, [&lose_count = lose_count, list](int) {
      lose_count();
      uci_delete_list(list, "b");
      return true;
    });
    uci_add_list(list, "b");
    uci_forget("firewall");
    EXPECT_TRUE(uci_is_in_list(list, "b")) << name;
  }
}

// A new section is staged before its options: a program that read in between would take it for
// one without them, and might delete it or add another.
TEST_F(ConfigStoreTest, AReadWaitsUntilTheEditInItsTurnIsWhole) {
  // Held as an optional so that the turn can be given back in the middle of the test, once the
  // section is whole.
  std::optional<DirectoryLock> turn(std::in_place, "/var/lock/qm-uci");
  // uci prints the generated name of the new section with a line break, which must go before the
  // name becomes part of a path. Plain uci takes no turn, so it can edit while the test holds the
  // lock.
  const std::string section =
      concat({"firewall.", trim(run({"uci", "add", "firewall", "rule"}).output)});
  // The reader has to be another process that waits for the lock, while the function given to
  // run_beside completes the section. A reader that did not wait would find no src.
  const auto read = Command({"/usr/bin/qm-function", "uci_get", section + ".src"})
                        .capture_output()
                        .run_beside([&] {
                          // Time for the reader to get to its read.
                          std::this_thread::sleep_for(std::chrono::milliseconds(300));
                          run({"uci", "set", section + ".src=a"});
                          turn.reset();
                        });
  EXPECT_EQ(read.output, "a\n");
}

TEST_F(ConfigStoreTest, PreparesTheCoreSettingsOnlyWhereTheyAreMissing) {
  output_of({"prepare_qm_uci_settings"});
  EXPECT_EQ(uci_get("qm-core.settings"), "settings");
  uci_set("qm-core.settings.qm_id", "3.4");
  uci_commit("qm-core");
  output_of({"prepare_qm_uci_settings"});
  // The second call finds everything in place and stages nothing, so the stored qm_id survives.
  EXPECT_FALSE(uci_has_changes("qm-core"));
  EXPECT_EQ(uci_get("qm-core.settings.qm_id"), "3.4");
}

TEST_F(ConfigStoreTest, CommitsEverythingBeforeTheHooksRunInNameOrder) {
  // This hook runs first and prints whatever is still staged. The empty output below thus shows
  // that both packages were committed before any hook ran. Its exit status 1 must not keep the
  // later hooks from running.
  stand_in("/usr/lib/quelmar/hooks.d/000-a", "uci changes; exit 1");
  uci_set("network.lan.proto", "static");
  uci_set("firewall.first.masq", "1");
  EXPECT_EQ(output_of({"apply_changes", "qm-poked", "network", "dhcp", "firewall", "qm-poked"}),
            "");
  // Names are sorted and repeated ones run once. dhcp has no changes and is left out, whereas
  // qm-poked gets its hooks although nothing was staged for it.
  EXPECT_THAT(applied(), ElementsAre("firewall", "network", "qm-poked"));
  clear_records();
  // The changes to network are already committed and the empty name is ignored, so no hook has a
  // reason to run.
  apply_changes({"network", ""});
  EXPECT_THAT(applied(), IsEmpty());
}

TEST_F(ConfigStoreTest, AFailedCommitLeavesTheLaterPackagesStaged) {
  // Fails for exactly one command and hands the others on to the real uci, so staging still works.
  stand_in("uci",
           R"([ "$*" != "commit firewall" ] || exit 1; exec "$IPKG_INSTROOT/sbin/uci" "$@")");
  uci_set("network.lan.proto", "static");
  uci_set("firewall.first.masq", "1");
  output_of({"apply_changes", "qm-poked", "firewall", "network"});
  // firewall is committed before network by name order. Its failure ends the commits, yet the
  // hooks of the package that was merely named still run.
  EXPECT_THAT(applied(), ElementsAre("qm-poked"));
  EXPECT_TRUE(uci_has_changes("network"));
}

// The store's commit waits in its window, between reading the staged changes and emptying them,
// until the test lets it go. An edit that another program stages meanwhile would be lost.
TEST_F(ConfigStoreTest, NoEditIsLostToACommitAndNoHookWaitsForATurn) {
  use_host_programs({"mkfifo", "sleep"});
  // The hook edits and applies another package from within apply_changes. If the outer call kept
  // its turn while the hooks run, this would wait forever.
  put_script("/usr/lib/quelmar/hooks.d/500-again", R"([ "$1" = firewall ] || exit 0
qm-function uci_add_list network.lan.again 1 && qm-function apply_changes network)");
  // Opening the pipe for writing blocks until the commit opens it for reading, so the script goes
  // on only when the commit is in its window. The second edit closes descriptor 3 for itself, or
  // it would hold the pipe open and the commit could not end. The loop gives that edit about 2
  // seconds (20 times 0.1) to end too early. Closing the pipe then releases the commit.
  const auto* script = R"(w="$IPKG_INSTROOT/window"; mkfifo "$w"
qm-function uci_add_list firewall.second.network x
UCI_TEST_COMMIT_WINDOW="$w" qm-function apply_changes firewall & exec 3>"$w"
qm-function uci_add_list firewall.second.network y 3>&- & edit=$!
# Only an edit that takes no turn ends while the commit waits.
tries=0; while kill -0 $edit 2>/dev/null && [ $tries -lt 20 ]; do sleep 0.1; tries=$((tries + 1)); done
exec 3>&-; rm "$w"; wait
qm-function apply_changes firewall
uci get firewall.second.network; uci get network.lan.again)";
  EXPECT_EQ(run({"sh", "-c", script}).output, "a b x y\n1\n");
  // The middle entry comes from the hook's own call. The second run for firewall adds none,
  // because the item is already in the list and nothing is staged for network.
  EXPECT_THAT(applied(), ElementsAre("firewall", "network", "firewall"));
}

TEST_F(ConfigStoreTest, TheCoreHookReloadsThePlatform) {
  install_hooks();
  stand_in("reload_config", "exit 1");
  stand_in("/etc/init.d/openvpn", "exit 1");
  // Both programs fail when called, and the hook must still report success for each package.
  for (const char* package : {"wireless", "olsrd", "openvpn"}) {
    EXPECT_TRUE(run({"/usr/lib/quelmar/hooks.d/100-qm-core", package}).ok());
  }
  EXPECT_THAT(calls(), ElementsAre("reload_config", "/etc/init.d/openvpn reload"));
}

TEST_F(ConfigStoreTest, APackageIsInstalledByItsOwnStanzaOnly) {
  // "silent" has no status of its own and must not borrow the one of the stanza after it. The
  // first word of a status has to be "install" and the last "installed", while the one between may
  // vary, as in "held".
  put(PACKAGE_STATUS_FILE,
      "Package: silent\nVersion: 1\n\n"
      "Package: held\nStatus: install hold installed\n\n"
      "Package: leaving\nStatus: deinstall user installed\n\n"
      "Package: wanted\nStatus: install prefer not-installed\n");
  EXPECT_TRUE(is_package_installed("held"));
  // "hel" is only the beginning of an installed name, and the empty name must not match either.
  for (const char* name : {"silent", "leaving", "wanted", "hel", ""}) {
    EXPECT_FALSE(is_package_installed(name)) << name;
  }
}

TEST_F(ConfigStoreTest, AModuleIsActiveWhenInstalledAndEnabled) {
  const Strings is_active{"is_qm_module_installed_and_enabled", "qm-goodies"};
  EXPECT_FALSE(answer_of(is_active));
  // The question alone has already prepared the section, as the fixture starts without this
  // package.
  EXPECT_EQ(uci_get("qm-core.modules"), "modules");
  output_of({"disable_qm_module", "qm-goodies"});
  EXPECT_THAT(applied(), IsEmpty());

  EXPECT_EQ(
      call({"enable_qm_module", "qm-goodies"}).errors,
      "The quelmar module name 'qm-goodies' is not installed - maybe you want to install it?\n");
  // A module that is not installed gets a warning but is enabled all the same, and the hooks run
  // for both the package and the module. It becomes active as soon as the package status says
  // installed.
  EXPECT_THAT(applied(), ElementsAre("qm-core", "qm-goodies"));
  EXPECT_FALSE(answer_of(is_active));
  // A second switch adds no second item, but pokes the module's hooks again.
  output_of({"enable_qm_module", "qm-goodies"});
  EXPECT_THAT(uci_get_list("qm-core.modules.enabled"), ElementsAre("qm-goodies"));
  EXPECT_THAT(applied(), ElementsAre("qm-core", "qm-goodies", "qm-core", "qm-goodies"));
  put(PACKAGE_STATUS_FILE, "Package: qm-goodies\nStatus: install user installed\n");
  EXPECT_TRUE(answer_of(is_active));
  EXPECT_EQ(call({"disable_qm_module", "qm-goodies"}).errors, "");
  EXPECT_FALSE(answer_of(is_active));
  // Switching a module commits its own change, so the caller has nothing left to apply.
  EXPECT_FALSE(uci_has_changes("qm-core"));

  // The prefix is part of the name: "olsr2" is not taken as short for qm-olsr2.
  EXPECT_EQ(call({"warn_if_unknown_module", "olsr2"}).errors,
            "The quelmar module name 'olsr2' is unknown - probably misspelled?\n"
            "The following module names are known: qm-openvpn qm-usergw qm-captive-portal "
            "qm-monitoring qm-goodies qm-olsr2 qm-olsr2-netjsongraph\n");
}

}  // namespace
}  // namespace qm
