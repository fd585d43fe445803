// How the archive comes about. The lab's test runs the real parts.
#include "tests/support/node_test.h"

namespace qm {
namespace {

const std::string PARTS = "/usr/lib/quelmar/reports";
const std::string ARCHIVE = "/tmp/qm_report.tar.gz";

class Report : public NodeTest {
 protected:
  Report() { use_host_programs({"tar", "gzip"}); }

  static Strings leftovers() {
    Strings names;
    for (const auto& name : list_directory("/tmp")) {
      if (starts_with(name, "qm_report") && name != base_name(ARCHIVE)) names.push_back(name);
    }
    return names;
  }
};

TEST_F(Report, RunsThePartsInOrderWhateverBecomesOfThem) {
  remove_tree(PARTS);
  put_script(PARTS + "/B", "echo B >>order; exit 3");
  put_script(PARTS + "/a/deep", "echo deep >>order");
  put(PARTS + "/b", "echo b >>order");
  put_script(PARTS + "/c.sh", "echo c >>order");
  put(ARCHIVE, "older");

  EXPECT_EQ(output_of({"generate_report"}), "");
  EXPECT_EQ(query({"tar", "-xzOf", host_path(ARCHIVE), "report/order"}), "B\ndeep\nc\n");
  EXPECT_THAT(log(),
              ElementsAre("qm-function: [ERROR] reports script failed: " + PARTS + "/B",
                          "qm-function: skipping non-executable report script: " + PARTS + "/b"));
  EXPECT_THAT(leftovers(), IsEmpty());
}

TEST_F(Report, KeepsTheOlderArchiveWhenPackingFails) {
  remove_tree(PARTS);
  put(ARCHIVE, "older");
  for (const char* tool : {"gzip", "tar"}) {
    stand_in(tool, "echo partial; exit 2");
    EXPECT_EQ(call({"generate_report"}).status, 2) << tool;
    EXPECT_EQ(read_text(ARCHIVE), "older");
    EXPECT_THAT(leftovers(), IsEmpty());
    stand_in(tool, "cat");
  }
}

TEST_F(Report, SystemPartFailsWithoutTheBanner) {
  use_host_programs({"ls"});
  for (const char* tool : {"dmesg", "logread", "opkg", "uptime"}) stand_in(tool, "echo");
  put("/etc/banner", "restarted\n");
  const Strings part{"/bin/sh", "-c", "cd $IPKG_INSTROOT/tmp && $IPKG_INSTROOT$0",
                     PARTS + "/system"};
  EXPECT_EQ(run(part).status, 0);
  EXPECT_EQ(read_text("/tmp/banner"), "restarted\n");
  EXPECT_TRUE(file_exists("/tmp/uptime.txt"));

  remove_file("/etc/banner");
  remove_file("/tmp/uptime.txt");
  EXPECT_NE(run(part).status, 0);
  EXPECT_FALSE(file_exists("/tmp/uptime.txt"));
}

TEST_F(Report, SystemPartWaitsForThePackageManager) {
  use_host_programs({"ls"});
  for (const char* tool : {"dmesg", "logread", "uptime"}) stand_in(tool, "echo");
  put("/etc/banner", "restarted\n");
  stand_in("opkg", concat({busy_package_manager(2), "echo 'qm-core - 3'"}));
  const Strings part{"/bin/sh", "-c", "cd $IPKG_INSTROOT/tmp && $IPKG_INSTROOT$0",
                     PARTS + "/system"};
  EXPECT_EQ(run(part).status, 0);
  EXPECT_EQ(read_text("/tmp/opkg_installed.txt"), "qm-core - 3\n");

  // The rest of the part is there even when the installation takes too long.
  stand_in("opkg", busy_package_manager(1000));
  EXPECT_NE(run(part).status, 0);
  EXPECT_THAT(read_text("/tmp/opkg_installed.txt"),
              StartsWith("The package manager stayed busy for 600 seconds"));
  EXPECT_TRUE(file_exists("/tmp/uptime.txt"));
  EXPECT_EQ(read_text("/tmp/banner"), "restarted\n");

  // Any other failure of the package manager fails the part, with what it listed kept.
  stand_in("opkg", "echo 'qm-core - 3'; exit 1");
  EXPECT_NE(run(part).status, 0);
  EXPECT_EQ(read_text("/tmp/opkg_installed.txt"), "qm-core - 3\n");
}

TEST_F(Report, ScansOnlyWhereTheToolIsInstalled) {
  stand_in("iwinfo");
  const Strings part{"/bin/sh", "-c", "cd $IPKG_INSTROOT/tmp && $IPKG_INSTROOT$0",
                     PARTS + "/wireless"};
  EXPECT_EQ(run(part).status, 0);
  EXPECT_FALSE(file_exists("/tmp/iwlist_scan.log"));

  stand_in("iwlist", "echo busy >&2; exit 1");
  EXPECT_EQ(run(part).status, 0);
  EXPECT_EQ(read_text("/tmp/iwlist_scan.log"), "busy\n");
}

}  // namespace
}  // namespace qm
