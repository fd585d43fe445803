// The operations for developers.
#include "tests/support/node_test.h"

namespace qm {
namespace {

using DeveloperToolsTest = NodeTest;

TEST_F(DeveloperToolsTest, ListsPackagesAndOperations) {
  put("/usr/lib/opkg/info/big.control", "Package: big\nInstalled-Size: 1000\n");
  put("/usr/lib/opkg/info/small.control", "Package: small\nInstalled-Size: 200\n");
  put("/usr/lib/opkg/info/small.list", "/bin/small\n");
  // Sorted by size with the smallest first, and the sum 200 + 1000 as the last line. The .list
  // file beside a control file adds no row.
  EXPECT_EQ(output_of({"list_installed_packages_by_size"}), "200 \t small\n1000 \t big\n1200\n");

  const auto names = split_lines(output_of({"get_function_names"}));
  EXPECT_THAT(names, testing::IsSupersetOf({"clear_caches", "error_trap", "get_function_names"}));
  EXPECT_THAT(names, Not(Contains(StartsWith("_"))));
}

TEST_F(DeveloperToolsTest, ProfilesEveryCallOnceEnabled) {
  output_of({"enable_profiling"});
  EXPECT_THAT(find_files("/var/run/qm-profiling"), IsEmpty());
  output_of({"get_random", "6"});
  // The argument is no number, and the call is to be measured all the same, hence the two lines
  // below.
  call({"get_random", "six"});
  const auto number = testing::MatchesRegex("[0-9]+");
  EXPECT_THAT(read_lines("/var/run/qm-profiling/get_random"), ElementsAre(number, number));

  // Durations are recorded in microseconds: 1500 + 2500 make 4 ms over two calls, 2 ms on average.
  // The large value in both files is left out of sum and count, so the operation that has nothing
  // else must show zeros and not divide by zero calls.
  put("/var/run/qm-profiling/get_random", "1500\n2500\n27323677987\n");
  put("/var/run/qm-profiling/unmeasured", "27323677987\n");
  EXPECT_EQ(output_of({"summary_profiling"}),
            "   Duration [ms]       Call count avgDuration [ms] Name\n"
            "               0                0                0 unmeasured\n"
            "               4                2                2 get_random\n");
}

TEST_F(DeveloperToolsTest, BringsTheWebServerBackAfterAnInterruptedDebugRun) {
  output_of({"clean_luci_restart"});
  stand_in("/etc/init.d/uhttpd");
  // Interrupts the parent as well as itself, as Ctrl-C in a terminal reaches the whole foreground
  // group. The operation must outlive this signal long enough to start the regular server again.
  stand_in("uhttpd", "kill -INT $PPID $$");
  put("/etc/uhttpd.crt", "");
  put("/var/luci-modulecache/page", "");
  output_of({"run_httpd_debug"});
  EXPECT_THAT(calls(), ElementsAre("/etc/init.d/uhttpd stop",
                                   EndsWith("-q -C /etc/uhttpd.crt -K /etc/uhttpd.key"),
                                   "/etc/init.d/uhttpd start"));
  EXPECT_FALSE(file_exists("/var/luci-modulecache"));
}

TEST_F(DeveloperToolsTest, AppliesAChangeWholeOrNotAtAll) {
  use_host_programs({"patch"});
  stand_in("opkg");
  // The change named good turns one from old to new. The other change fits two but not one, so
  // nothing of it may be applied, not even the part that fits, while good, applied before it,
  // stays. The four leading parts of the paths have to be stripped to arrive at etc.
  stand_in(
      "wget",
      R"(change() { printf '%s\n' "--- a/b/c/d/etc/$1" "+++ a/b/c/d/etc/$1" '@@ -1 +1 @@' "-$2" "+$3"; }
    case $* in
      */changeset/good/qm_firmware?format=diff) change one old new ;;
      *) change two old new; change one unknown other ;;
    esac)");
  put("/etc/one", "old\n");
  put("/etc/two", "old\n");
  EXPECT_EQ(call({"apply_repository_patch", "good", "bad"}).status, 1);
  EXPECT_EQ(read_text("/etc/one") + read_text("/etc/two"), "new\nold\n");
  EXPECT_THAT(calls(), Contains("opkg install patch"));

  // The extra arguments reach patch, so the same change is now taken back.
  set_environment("QM_PATCH_ARGS", "--reverse --silent");
  EXPECT_EQ(output_of({"apply_repository_patch", "good"}), "");
  EXPECT_EQ(read_text("/etc/one"), "old\n");
}

}  // namespace
}  // namespace qm
