#include "tests/support/node_test.h"

namespace qm {
namespace {

class Flash : public NodeTest {
 protected:
  Flash() {
    put("/proc/mtd", R"(dev:    size   erasesize  name
mtd0: 00000004 00010000 "boot loader"
mtd1: 0001001a 00010000 "firmware"
mtd2: 0001001a 00010000 "rootfs"
mtd3: 00010010 00010000 "rootfs_data"
mtd10: 00000003 00010000 "art"
)");
    put("/dev/mtd0", "BOOT");
    put("/dev/mtd2", "read-only!" + writable);
    put("/dev/mtd3", writable);
    put("/dev/mtd10", "ART");
  }

  const std::string writable = std::string(0x10010, 'k');
};

TEST_F(Flash, BackupErasesTheWritableAreaUnlessAskedForIt) {
  const auto shared = call({"get_flash_backup"});
  EXPECT_TRUE(shared.output == "BOOTread-only!" + std::string(writable.size(), '\xff') + "ART");
  EXPECT_THAT(split_lines(shared.errors),
              ElementsAre("Read: boot loader (4)", "Skip: firmware (65562)", "Read: root-RO 10",
                          "Read: root-zero (65552)", "Read: art (3)"));

  const auto own = call({"get_flash_backup", "no"});
  EXPECT_EQ(own.status, 0);
  EXPECT_TRUE(own.output == "BOOTread-only!" + writable + "ART");
  EXPECT_THAT(own.errors, HasSubstr("Read: root-RW (65552)\n"));
}

TEST_F(Flash, BackupFailsRatherThanLeaveAGap) {
  put("/dev/mtd0", "BOO");
  const auto cut_short = call({"get_flash_backup"});
  EXPECT_EQ(cut_short.status, 1);
  EXPECT_THAT(cut_short.errors, HasSubstr("/dev/mtd0 yielded fewer than 4 bytes"));

  put("/proc/mtd", "mtd10: 00000003 0 \"art\"\nmtd3: 00010010 0 \"rootfs_data\"\n");
  const auto rootless = call({"get_flash_backup"});
  EXPECT_EQ(rootless.status, 1);
  EXPECT_EQ(rootless.output, "");
  EXPECT_THAT(rootless.errors, HasSubstr("no 'rootfs'"));
}

TEST_F(Flash, ReadDataBytesTakesJustItsShareOfTheInput) {
  const auto shares = run({"/bin/sh", "-ec", R"(for size in 7 0 2 9; do
    qm-function read_data_bytes $size 3; echo; done)"},
                          "0123456789ab");
  EXPECT_EQ(shares.output, "0123456\n\n78\n9ab\n");
  EXPECT_EQ(output_of({"read_data_bytes", "196613"}, std::string(300000, 'x')).size(), 196613);
}

TEST_F(Flash, KernelLogTellsOfDamage) {
  const std::pair<const char*, bool> cases[] = {
      {"jffs2: notice: Node CRC failed", true},
      {"fine\nSQUASHFS error: unable to read", true},
      {"CRC of jffs2\nCRC again", false},
  };
  for (const auto& [kernel_log, is_damaged] : cases) {
    stand_in("dmesg", concat({"echo '", kernel_log, "'"}));
    EXPECT_EQ(answer_of({"has_flash_or_filesystem_error_indicators"}), is_damaged) << kernel_log;
  }
}

}  // namespace
}  // namespace qm
