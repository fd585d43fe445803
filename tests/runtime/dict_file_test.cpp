// Dictionary files and the firmware's defaults.
#include "runtime/dict_file.h"

#include <thread>

#include "tests/runtime/race.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

using DictFileTest = NodeTest;

constexpr const char* RECORD = "/etc/records/one";

TEST_F(DictFileTest, LooksKeysUpLiterallyAndJoinsTheirValues) {
  // The key is the first word of a line, so "# port 1" belongs to the key "#", and a key without a
  // value adds nothing. The blanks around 16 go, and the values join across files without a
  // separator: "16" and "00" give "1600".
  put("/a", "portal x\nport\t\t16 \n# port 1\nport");
  put("/b", "port 00\n");
  EXPECT_EQ(output_of({"_get_file_dict_value", "port", "/a", "/missing", "/b"}), "1600");
  // The dot stands for itself here: as a pattern, "p.rt" would also match the line of "port".
  EXPECT_EQ(output_of({"_get_file_dict_value", "p.rt"}, "port 1\np.rt two words\n"), "two words");
  EXPECT_EQ(output_of({"_get_file_dict_keys", "/a", "/b"}), "portal\nport\n#\nport\nport\n");
  EXPECT_EQ(output_of({"get_qm_core_default", "qm_id_preset"}), "39.127");
  EXPECT_EQ(get_qm_core_default("csr_api"), "https://ca.quelmar.example/csr/csr_upload.php");
}

TEST_F(DictFileTest, AWriteReplacesOnlyItsKeyAndOnlyOnAChange) {
  put(RECORD, "portal x\nport 1\nport 2\nfile /a/port /b\n");
  output_of({"_set_file_dict_value", RECORD, "port", ""});
  // Both lines of the key give way to one, and the lines come out sorted. The "file" line stays
  // because it has "port" only inside its value.
  EXPECT_EQ(read_text(RECORD), "file /a/port /b\nport \nportal x\n");
  // With the time set far back, any rewrite of the file would show, even one with the same
  // content.
  set_modified(RECORD, WallTime());
  output_of({"_set_file_dict_value", RECORD, "portal", "x"});
  EXPECT_EQ(file_status(RECORD)->modified, WallTime());
}

TEST_F(DictFileTest, ForgedEntriesAndFailedWritesAreLoggedWithStatus0) {
  put(RECORD, "a 1\n");
  output_of({"_set_file_dict_value", RECORD, "", "1"});
  output_of({"_set_file_dict_value", RECORD, "a b", "1"});
  output_of({"_set_file_dict_value", RECORD, "b", "1\na 2"});
  // The record is a file, so nothing can be opened below it and the write has to fail.
  output_of({"_set_file_dict_value", "/etc/records/one/below", "b", "1"});
  EXPECT_EQ(read_text(RECORD), "a 1\n");
  EXPECT_THAT(log(), ElementsAre("qm-function: [ERROR] Ignoring empty key for _set_file_dict_value",
                                 HasSubstr("[ERROR] Ignoring key with white space"),
                                 HasSubstr("[ERROR] Ignoring value with line break"),
                                 HasSubstr("[ERROR] Failed to open /etc/records/one")));
}

TEST_F(DictFileTest, WritersOf32DifferentKeysLoseNone) {
  // Every writer replaces the whole file to change its one key. If two of them started from the
  // same content, the later one would drop the other's line.
  race(32, [](int number) {
    set_file_dict_values(RECORD, {{"key" + decimal(number), "value"}});
    return true;
  });
  EXPECT_EQ(read_lines(RECORD).size(), 32U);
}

TEST_F(DictFileTest, AKilledWriterLeavesTheOldOrTheNewFile) {
  // The values differ in letter and length, so a mixed or cut-off file equals neither of them.
  const std::string values[] = {std::string(200000, 'a'), std::string(100000, 'b')};
  set_file_dict_values(RECORD, {{"key", values[0]}});
  for (int round = 0; round < 60; ++round) {
    // The child never leaves the loop below and ends only by the signal, whereas the parent skips
    // the loop.
    const pid_t writer = ::fork();
    for (int turn = 0; writer == 0; ++turn)
      set_file_dict_values(RECORD, {{"key", values[turn % 2]}});
    // The delay grows from 2000 to 12030 microseconds over the rounds, so the signal hits the
    // writer at different points of its work.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + round * 170));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    const auto value = get_file_dict_value(RECORD, "key");
    ASSERT_TRUE(value == values[0] || value == values[1]) << value.size();
  }
  set_file_dict_values(RECORD, {{"key", "last"}});
  // Also shows that a killed writer blocks no later write and that its unfinished files do not
  // pile up.
  EXPECT_THAT(list_directory("/etc/records"), ElementsAre("one"));
}

}  // namespace
}  // namespace qm
