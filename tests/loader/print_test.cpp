/*
 * Defines the two hardware functions that loader_printf relies on, so that its bytes land in a
 * string and a halt becomes an exception. printed() ties them together: it empties the shared
 * string, prints, and marks a halt after whatever had come out by then.
 */
#include "loader/print.h"

#include <gtest/gtest.h>

#include <string>

#include "loader/hardware.h"

namespace qm {
namespace {

std::string uart_output;
struct Halt {};

/// What reaches the UART, and "<halt>" if the loader stops.
template <typename... Arguments>
std::string printed(const std::string& format, Arguments... arguments) {
  uart_output.clear();
  try {
    loader_printf(format.c_str(), arguments...);
  } catch (const Halt&) {
    uart_output += "<halt>";
  }
  return uart_output;
}

}  // namespace

// Both definitions need external linkage; inside the unnamed namespace the loader's calls would
// not link to them.
void uart_putc(uint8_t byte) { uart_output += static_cast<char>(byte); }
void halt() { throw Halt{}; }

namespace {

TEST(LoaderPrint, ConvertsWords) {
  const struct {
    const char* format;
    // Wide enough for 0x80001000 as well as -1 without narrowing; the cast to uint32_t in the loop
    // then turns -1 into 4294967295.
    int64_t word;
    std::string expected;
  } cases[] = {
      {"%08x", 0x80001000, "80001000"},
      {"%x", 255, "ff"},
      {"%X", 255, "FF"},
      {"%b", 5, "101"},
      {"%b", -1, std::string(32, '1')},
      {"%o", 8, "10"},
      {"%O", 8, "10"},
      {"%d", 0, "0"},
      {"%D", INT32_MIN, "-2147483648"},
      {"%u", -1, "4294967295"},
      {"%U", -1, "4294967295"},
      {"%5d", -42, "  -42"},
      {"%05d", -42, "-0042"},
      {"%02d", -42, "-42"},
      {"%0d", -42, "-42"},
      {"%-5d", -42, "-42  "},
      {"%-05d", -42, "-42  "},
      {"%l04.2x", 255, "00ff"},
      {"%03c", 0x141, "  A"},
      {"%-3c", 'A', "A  "},
      {"%c", 0, ""},
      {"%2c", 0, std::string(" \0", 2)},
  };
  for (const auto& [format, word, expected] : cases) {
    EXPECT_EQ(printed(format, static_cast<uint32_t>(word)), expected) << format;
  }
}

TEST(LoaderPrint, ConvertsTextsAndFollowsLineFeedsWithCarriageReturns) {
  EXPECT_EQ(printed("%.2s|%05s|%-4s|%s|\n%s", "abc", "ab", "ab", "", "x\ny"),
            "abc|   ab|ab  ||\n\rx\n\ry");
}

TEST(LoaderPrint, UnknownConversionsStandForThemselvesAndTakeNoArgument) {
  // Had one of the unknown conversions consumed the 7, the final %d would have nothing left to
  // print.
  EXPECT_EQ(printed("%q %% %08lx %999z %d", 7), "q % lx z 7");
  EXPECT_EQ(printed("end%"), "end");
  EXPECT_EQ(printed("end%-08."), "end");
}

TEST(LoaderPrint, HaltsOnMoreThan256Characters) {
  const std::string longest(256, 'a');
  // The limit holds for each stretch of plain text and each converted argument, not for their sum:
  // 768 characters pass here.
  EXPECT_EQ(printed(longest + "%s" + longest, longest.c_str()), longest + longest + longest);
  EXPECT_EQ(printed("%0256d", -1), "-" + std::string(254, '0') + "1");

  const std::string fatal = "fatal error in lp_Print!<halt>";
  EXPECT_EQ(printed(longest + "a"), fatal);
  EXPECT_EQ(printed("so far %s", (longest + "a").c_str()), "so far " + fatal);
  // 4294967297 is 2^32 + 1, so a width kept in 32 bits would wrap to 1 and slip under the limit.
  for (const char* format : {"%257d", "%257c", "%4294967297x"}) {
    EXPECT_EQ(printed(format, 1), fatal) << format;
  }
}

}  // namespace
}  // namespace qm
