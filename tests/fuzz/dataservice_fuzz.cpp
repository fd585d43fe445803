// The plugin's reader, and the message that it makes of a line. Both run inside olsrd.
#include "dataservice_plugin/message.h"
#include "dataservice_plugin/record.h"
#include "network/json.h"
#include "tests/fuzz/target.h"

namespace qm {
namespace {

/// Reads the message as a peer does, by its lengths alone.
void check_message(const Record& record, bool is_ipv6) {
  const char originator[16] = {};
  const Message message({is_ipv6, originator, 0, 0}, record);
  const std::string_view bytes(reinterpret_cast<const char*>(message.data()), message.size());
  const auto number = [bytes](std::size_t at) {
    return 256U * static_cast<std::uint8_t>(bytes.at(at)) +
           static_cast<std::uint8_t>(bytes.at(at + 1));
  };
  const std::size_t body = is_ipv6 ? 24 : 12;
  const std::size_t end = body + number(body + 6);
  REQUIRE(number(2) == bytes.size() && end < bytes.size() && bytes.size() % 4 == 0);
  REQUIRE(number(body) == crc16(message.data() + body + 2, end - body - 2));
  REQUIRE(number(body + 4) + 1 == record.size());

  std::size_t field = body + 8;
  for (std::size_t i = 0; i < record.size(); ++i) {
    REQUIRE(bytes.substr(field + 2, number(field)) == record[i]);
    field += (2 + number(field) + 3) / 4 * 4;
  }
  REQUIRE(field == end);
}

/// Peers know a value by its position, and some values, such as a cell's name, are a stranger's.
void check_values_keep_their_places(const Strings& values) {
  std::string line = R"({"table":{"first":"")";
  for (const auto& value : values) line += concat({",\"\":", json_quote(value)});
  line += R"(,"last":""}})";

  Record record;
  REQUIRE(record.read(line) == (line.size() <= LONGEST_LINE_BYTES));
  if (line.size() > LONGEST_LINE_BYTES) return;
  REQUIRE(record.size() == values.size() + 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    REQUIRE(record[i + 1] == replace_all(values[i], {"", 1}, ""));
  }
  check_message(record, true);
}

}  // namespace

void fuzz(std::string_view input) {
  if (Record record; record.read(input)) {
    check_message(record, false);
    check_message(record, true);
  }
  check_values_keep_their_places(split(input, ','));
}

}  // namespace qm
