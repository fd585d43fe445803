// The repository's address, the runs of the package manager, and the record of the modules.
#include "runtime/optional_modules.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

constexpr std::string_view CONFIG = "/tmp/opkg-quelmar.conf";
constexpr const char* PREFIX = "https://downloads.quelmar.example/openwrt";
constexpr const char* BOOT_JOB = "/usr/lib/quelmar/boot/install_missing_modules";

class InstallerTest : public NodeTest {
 protected:
  InstallerTest() {
    set_version("0.5.6-2885");
    install_from_platform("/etc/openwrt_release");
    // Imitates the covering of the feeds by making the key directory disappear.
    stand_in("mount", R"(rm -rf "$IPKG_INSTROOT/etc/opkg/keys")");
    stand_in("umount", R"(rm -f "$1/keys")");
    package_manager("");
  }

  static void set_version(std::string_view version) {
    put("/usr/lib/opkg/info/qm-core.control", concat({"Version: ", version, "\n"}));
  }

  /// Runs the shell text for an installation or a removal, and then fails.
  static void package_manager(std::string_view work) {
    // The function arrive appends an installed record for each name, since printf repeats its
    // format while arguments are left. The work goes into the branch for install and remove, and
    // the closing exit 255 holds for the status query too. So the exit status tells nothing here,
    // and the code under test has to go by the output and the package status.
    stand_in("opkg", concat({R"(arrive() {
      printf 'Package: %s\nStatus: install user installed\n\n' "$@" >>"$IPKG_INSTROOT/usr/lib/opkg/status"
    }
    case "$*" in
      status*) echo 'Architecture: mipsel_24kc' ;;
      *' install '* | *' remove '*) )",
                             work, "\n;; esac; exit 255"}));
  }

  // Replaces the whole file. The list says what the node should have, which may differ from the
  // packages that are there.
  static void record_modules(std::string_view modules) {
    put("/etc/config/qm-core",
        concat({"config modules modules\noption installed '", modules, "'\n"}));
  }
};

TEST_F(InstallerTest, DerivesTheRepositoryFromTheVersion) {
  const Strings ask{"get_default_quelmar_opkg_repository_base_url"};
  // A stable version loses its build number, 0.5.6-2885 becoming 0.5.6, while an unstable one
  // keeps its whole name and goes to testing.
  EXPECT_EQ(output_of(ask), concat({PREFIX, "/stable/0.5.6\n"}));
  set_version("0.5.7-unstable-3001");
  EXPECT_EQ(output_of(ask), concat({PREFIX, "/testing/0.5.7-unstable-3001\n"}));
  set_version("");
  EXPECT_EQ(output_of(ask), "");
  EXPECT_THAT(log(), ElementsAre(HasSubstr("[ERROR] Failed to retrieve quelmar firmware version")));
}

TEST_F(InstallerTest, KeepsItsConfigurationUntilTheRepositoryChanges) {
  // Contents unlike those of a generated file show whether it was kept or written anew.
  put(CONFIG, "edited\n");
  EXPECT_EQ(run({"opkg-qmx", "list"}).status, 0);
  EXPECT_EQ(read_text(CONFIG), "edited\n");
  // Not when any other program could have written it.
  set_permissions(CONFIG, 0666);
  output_of({"run_quelmar_opkg", "list"});
  EXPECT_THAT(read_text(CONFIG), StartsWith("dest root /\n"));
  EXPECT_EQ(file_status(CONFIG)->permissions, 0644U);
  put("/tmp/foreign", "edited\n");
  remove_file(CONFIG);
  // A link is not accepted in place of the file: the run has to replace it with a real one.
  create_link(CONFIG, "/tmp/foreign");
  output_of({"run_quelmar_opkg", "list"});
  EXPECT_FALSE(read_link(CONFIG));

  output_of({"set_configured_quelmar_opkg_repository_url", "http://mine"});
  output_of({"run_quelmar_opkg", "list"});
  EXPECT_EQ(read_text(CONFIG), R"(dest root /
dest ram /tmp
lists_dir ext /var/opkg-lists-quelmar
option overlay_root /overlay
option check_signature

src/gz qm_base http://mine/packages/mipsel_24kc/base
src/gz qm_packages http://mine/packages/mipsel_24kc/packages
src/gz qm_routing http://mine/packages/mipsel_24kc/routing
src/gz qm_luci http://mine/packages/mipsel_24kc/luci
src/gz qm_quelmar http://mine/packages/mipsel_24kc/quelmar
src/gz qm_core http://mine/targets/ramips/mt7621/packages
)");

  // Setting the default address or an empty one deletes the option instead of storing it, so the
  // address follows the firmware version again.
  for (const auto& url : {concat({PREFIX, "/stable/0.5.6"}), std::string()}) {
    uci_set("qm-core.modules.repository_url", "http://mine");
    output_of({"set_configured_quelmar_opkg_repository_url", url});
    EXPECT_FALSE(uci_find("qm-core.modules.repository_url"));
  }

  // A package manager that fails must not leave a useless configuration behind.
  stand_in("opkg", "exit 255");
  // The failing program names no architecture, so the addresses of the feeds cannot be formed.
  EXPECT_EQ(call({"run_quelmar_opkg", "list"}).status, 1);
  EXPECT_FALSE(file_exists(CONFIG));
}

TEST_F(InstallerTest, WaitsWhileAnotherRunHoldsThePackageManager) {
  stand_in("opkg", concat({busy_package_manager(2), R"(case "$*" in
      status*) echo 'Architecture: mipsel_24kc' ;;
      *) echo "ran ${*##* }" ;;
    esac)"}));
  // First the query of the architecture waits, then, with the configuration in place, the run.
  for (int round = 0; round < 2; ++round) {
    clear_records();
    remove_file("/records/opkg-tries");
    const auto outcome = call({"run_quelmar_opkg", "info"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "ran info\n");
    EXPECT_EQ(outcome.errors, "");
    EXPECT_THAT(sleeps(), ElementsAre("2", "2"));
  }
  EXPECT_THAT(read_text(CONFIG), HasSubstr("/packages/mipsel_24kc/base\n"));

  // Its own failures are the caller's to read; only the lock is waited for.
  stand_in("opkg", "echo 'Could not lock /var/lock/opkg.lock' >&2; exit 1");
  clear_records();
  EXPECT_EQ(call({"run_quelmar_opkg", "info"}).status, 0);
  EXPECT_THAT(sleeps(), IsEmpty());

  stand_in("opkg", busy_package_manager(1000));
  clear_records();
  const auto outcome = call({"run_quelmar_opkg", "info"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.errors, HasSubstr("The package manager stayed busy for 600 seconds: "
                                        "opkg_conf_load: Could not lock /var/lock/opkg.lock"));
  // Two seconds apart, while the test's own time runs too.
  EXPECT_GE(sleeps().size(), 280U);
  // 600 seconds in steps of two make 300 pauses at most.
  EXPECT_LE(sleeps().size(), 300U);

  // A run that changes packages tries once, and the refusal reaches its log.
  for (const char* action : {"install", "remove", "update"}) {
    clear_records();
    const auto refused = call({"run_quelmar_opkg", action, "qm-goodies"});
    EXPECT_THAT(refused.errors, HasSubstr("Could not lock /var/lock/opkg.lock")) << action;
    EXPECT_THAT(sleeps(), IsEmpty()) << action;
  }
}

TEST_F(InstallerTest, ListsOnlyWhatTheRepositoryOffers) {
  use_host_programs({"gzip"});
  // Three feeds are named but just two lists are written below, so the feed without a list has to
  // be passed over.
  put(CONFIG,
      "lists_dir ext /tmp/lists\nsrc/gz qm_base b\nsrc/gz qm_luci l\nsrc/gz qm_quelmar q\n");
  // The lists live in RAM: after every boot there are none until an update.
  const auto before_update = run({"opkg-qmx", "list"});
  EXPECT_EQ(before_update.status, 0);
  EXPECT_EQ(before_update.output, "");
  EXPECT_THAT(before_update.errors, HasSubstr("run 'opkg-qmx update' first"));
  make_directories("/tmp/lists");
  // A list is stored compressed under its feed's name, without an extension.
  const auto put_list = [](std::string_view feed, std::string_view list) {
    const auto path = concat({"/tmp/lists/", feed});
    Command({"gzip", "-c"}).input(list).output_to_file(path).check();
  };
  put_list("qm_base", "Package: tool\nVersion: 1\nDescription: A tool\n\n");
  put_list("qm_quelmar", "Package: qm-olsr2\nVersion: 2\n\nPackage: qm-core\nVersion: 3\n\n");
  // Installed from the platform's feeds, or in a version that the repository no longer has.
  stand_in("opkg", R"(printf '%s\n' 'base-files - 19.07-1' 'qm-core - 3' 'qm-olsr2 - 1' \
    'qm-olsr2 - 2 - The OLSRv2 module' "tool - 1 - A $(printf '\033[2J\r')tool")");
  // A line is shown when a list offers that name in that very version: base-files is in none, and
  // qm-olsr2 is offered as 2 but not as 1.
  const auto outcome = run({"opkg-qmx", "list"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output,
            "qm-core - 3\nqm-olsr2 - 2 - The OLSRv2 module\ntool - 1 - A ?[2J?tool\n");
}

TEST_F(InstallerTest, ShowsWhatTheRepositorySaysWithItsControlCharactersReplaced) {
  // The package manager repeats the lists' text, on its output and in its complaints.
  stand_in("opkg", R"(case "$*" in
      status*) echo 'Architecture: mipsel_24kc' ;;
      *) printf 'Package: tool\nDescription: A \033[2J\ttool\n\n'
         printf ' * Cannot find dependency \033]0;x\007 for tool\n' >&2 ;;
    esac)");
  // The tab is replaced like the escape character, while line breaks stay, on both outputs.
  const auto outcome = run({"opkg-qmx", "info", "tool"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "Package: tool\nDescription: A ?[2J?tool\n\n");
  EXPECT_EQ(outcome.errors, " * Cannot find dependency ?]0;x? for tool\n");
}

TEST_F(InstallerTest, RefusesARepositoryThatWouldAddALineToTheConfiguration) {
  // A good address comes first, to show that a refused one does not overwrite it.
  output_of({"set_configured_quelmar_opkg_repository_url", "http://mine"});
  for (const char* url :
       {"http://evil\noption check_signature 0", "http://evil\r", "http://\x1b[2J"}) {
    const auto answer = call({"set_configured_quelmar_opkg_repository_url", url});
    EXPECT_EQ(answer.status, 1) << url;
    EXPECT_THAT(answer.errors, HasSubstr("cannot hold a line break")) << url;
    EXPECT_EQ(uci_get("qm-core.modules.repository_url"), "http://mine") << url;
  }
  // Nor does a value that reached the configuration by another road get into the lines.
  remove_file("/tmp/.uci/qm-core");
  // The staged change had to go first, as it would hide what this file says. The quoted value
  // spans two lines, and the second would become an option line of its own in the generated
  // configuration.
  put("/etc/config/qm-core",
      "config modules modules\noption repository_url 'http://evil\noption check_signature 0'\n");
  EXPECT_EQ(call({"run_quelmar_opkg", "list"}).status, 1);
  EXPECT_FALSE(file_exists(CONFIG));
  EXPECT_THAT(calls(), Not(Contains(HasSubstr("--conf"))));
}

TEST_F(InstallerTest, UncoversTheFeedsBeforeASignalEndsIt) {
  // The package manager signals its parent, the operation itself, in the middle of the
  // installation. The feeds must be uncovered before the operation ends with 128 + 15 = 143.
  package_manager("kill -TERM $PPID");
  EXPECT_EQ(call({"run_quelmar_opkg", "install", "x"}).status, 128 + SIGTERM);
  EXPECT_THAT(calls().back(), StartsWith("umount "));
  EXPECT_THAT(list_directory("/tmp"), Not(Contains(HasSubstr("keys"))));
}

TEST_F(InstallerTest, InstallsNothingWhileTheFeedsCannotBeHidden) {
  stand_in("mount", "exit 32");
  // The failing mount's status 32 is handed on here, while the installing operation below reports
  // 0. Neither may start a package run with the generated configuration.
  EXPECT_EQ(call({"run_quelmar_opkg", "list"}).status, 32);
  EXPECT_EQ(call({"install_from_quelmar_repository", "qm-olsr2"}).status, 0);
  EXPECT_THAT(calls(), Not(Contains(HasSubstr("--conf"))));
}

TEST_F(InstallerTest, EnablesWhatArrivedAndRecordsOnlyACompleteInstallation) {
  record_modules("qm-goodies");
  package_manager("arrive qm-captive-portal qm-openvpn tool");
  // qm-openvpn arrives without being asked for and is enabled as well. qm-goodies is asked for but
  // does not arrive, so the old record stays and it still counts as missing.
  output_of({"install_from_quelmar_repository", "tool", "qm-captive-portal", "qm-goodies"});
  EXPECT_THAT(applied(), ElementsAre("qm-captive-portal", "qm-core", "qm-core", "qm-openvpn"));
  EXPECT_EQ(uci_get("qm-core.modules.enabled"), "qm-captive-portal qm-openvpn");
  EXPECT_EQ(output_of({"get_missing_modules"}), "qm-goodies\n");

  // What is asked for now is there, so the record is written anew from the modules present:
  // qm-goodies drops out, and tool is not listed as a module.
  output_of({"install_from_quelmar_repository", "tool"});
  EXPECT_EQ(uci_get("qm-core.modules.installed"), "qm-openvpn qm-captive-portal");
}

TEST_F(InstallerTest, RecordsWhatIsLeftAfterAFailedRemoval) {
  install("qm-olsr2");
  // qm-goodies is recorded but not installed. The removal fails and qm-olsr2 stays, so the new
  // record names that one alone.
  record_modules("qm-olsr2 qm-goodies");
  EXPECT_EQ(run({"opkg-qmx", "remove", "qm-olsr2"}).status, 0);
  EXPECT_THAT(calls(), Contains(EndsWith(".conf --autoremove --force-remove remove qm-olsr2")));
  EXPECT_EQ(uci_get("qm-core.modules.installed"), "qm-olsr2");
}

TEST_F(InstallerTest, LogsAllButTheHarmlessMessages) {
  put("/var/log/opkg_quelmar.log", "earlier\n");
  // The heading of the errors and the notice about olsrd2 are dropped, while the same notice about
  // another file is kept. The last text has no line break and must still reach the log.
  package_manager(R"(echo Installing; echo 'Collected errors:' >&2
    for name in olsrd2 other; do
      echo " * resolve_conffiles: Existing conffile /etc/config/$name is different from the" \
        "conffile in the new package. The new conffile will be placed at /etc/config/$name-opkg." >&2
    done; printf unfinished)");
  EXPECT_EQ(output_of({"redirect_to_opkg_quelmar_logfile", "install_from_quelmar_repository", "x"}),
            "");
  EXPECT_THAT(read_lines("/var/log/opkg_quelmar.log"),
              ElementsAre("earlier", "Installing", HasSubstr("other-opkg"), "unfinished"));
}

TEST_F(InstallerTest, WaitsForTheMeshForFifteenMinutes) {
  stand_in("nslookup", "exit 1");
  // Without recorded modules there is nothing to wait for. With one, the job is scheduled again at
  // 14 minutes and gives up at 15.
  const struct {
    const char* recorded;
    int minutes;
    bool waits;
  } cases[] = {{"", 3, false}, {"qm-openvpn", 15, false}, {"qm-openvpn", 14, true}};
  for (const auto& [recorded, minutes, waits] : cases) {
    record_modules(recorded);
    set_uptime(Minutes(minutes));
    EXPECT_EQ(run({BOOT_JOB}).status, 0);
    EXPECT_EQ(pending_tasks().size(), waits ? 1U : 0U) << recorded << minutes;
  }
  EXPECT_THAT(calls(), Not(Contains(StartsWith("opkg"))));
}

}  // namespace
}  // namespace qm
