/*
 * Feeds lines to Record::read and compares the texts that it then holds. The tests all go through
 * texts_of, which turns a refused line into nullopt, so one comparison covers both refusal and
 * content.
 */
#include "dataservice_plugin/record.h"

#include <memory>

#include "tests/support/node_test.h"

namespace qm {
namespace {

using Texts = std::optional<Strings>;

Texts texts_of(std::string_view line) {
  // Without a terminator, so that the sanitizer sees a read past the line.
  const std::vector<char> exact(line.begin(), line.end());
  const auto record = std::make_unique<Record>();
  if (!record->read({exact.data(), exact.size()})) return std::nullopt;
  Strings texts;
  for (std::size_t i = 0; i < record->size(); ++i) texts.emplace_back((*record)[i]);
  return texts;
}

std::string line_with(std::string_view value) {
  return concat({R"({"t":{"a":"","b":")", value, R"(","c":""}})"});
}

TEST(Record, TakesTheValuesBetweenTheFirstMemberAndTheLast) {
  // The first text is the table's name, the rest are the inner values by position: a repeated or
  // empty key keeps its place, so the second case gives 2, an empty text and 4. The outer members
  // may be objects, and are dropped either way.
  const std::pair<const char*, Strings> cases[] = {
      {R"({"t":{"a":"1","b":"2","c":"3"}})", {"t", "2"}},
      {R"({"t":{"a":"1","b":"2","b":"","b":"4","c":"5"}} and more)", {"t", "2", "", "4"}},
      {"\x01 {\t\"t\" : { \"a\" : \"1\" , \"b\":\"2\",\r\"c\":\"3\" } }\n", {"t", "2"}},
      {R"({"t":{"a":{"x":{}},"b":"2","c":{"y":"z"}},"u":"v","w":{"x":"y"}})", {"t", "2"}},
  };
  for (const auto& [line, texts] : cases) EXPECT_EQ(texts_of(line), texts) << line;
}

TEST(Record, RefusesEveryOtherLine) {
  for (const char* line : {
           R"("t")",
           R"({})",
           R"({"t":"v"})",
           R"({"t":{}})",
           R"({"t":{"a":"1","b":"2"}})",
           R"({"t":{"a":"1","b":{},"c":"3"}})",
           R"({"t":{"a":1,"b":"2","c":"3"}})",
           R"({"t":{"a":"1","b":"2","c":null}})",
           R"({"t":{"a":"1","b":"2","c":"3",}})",
           R"({"t":{"a":"1","b":"2","c":"3"},"u":[]})",
       }) {
    EXPECT_EQ(texts_of(line), std::nullopt) << line;
  }
  // The last value is a bare quote, which ends the string early and leaves a stray one behind.
  for (const char* value : {R"(\u12)", R"(\u00g0)", R"(\ud83d\uxyzw)", R"(")"}) {
    EXPECT_EQ(texts_of(line_with(value)), std::nullopt) << value;
  }
}

TEST(Record, DecodesEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(\b\f\n\r\t\"\\\/\q)", "\b\f\n\r\t\"\\/q"},
      {"raw\t\xff", "raw\t\xff"},
      {R"(\u007f\u0080\u07FF\u0800)", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80"},
      {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},
      {R"(a\u0000b\udc00c\ud800d\ud800\u0041e\ud800\n)", "abcde\n"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(texts_of(line_with(value)), (Strings{"t", text})) << value;
  }
}

TEST(Record, StaysWithinItsLineAndItsStack) {
  const auto line = line_with(R"(x\"\ud83d\ude00)");
  // The cuts also fall behind a backslash and inside the surrogate pair.
  for (std::size_t size = 0; size < line.size(); ++size) {
    EXPECT_EQ(texts_of(line.substr(0, size)), std::nullopt) << size;
  }

  // An object is allowed as the first member, so the line is refused for its 1500 levels or their
  // length, not for its shape.
  std::string nested = "{}";
  for (int depth = 0; depth < 1500; ++depth) nested = concat({R"({"":)", nested, "}"});
  EXPECT_EQ(texts_of(concat({R"({"t":{"a":)", nested, R"(,"b":"","c":""}})"})), std::nullopt);
}

}  // namespace
}  // namespace qm
