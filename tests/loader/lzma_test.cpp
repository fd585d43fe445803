#include "loader/lzma.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/process.h"

namespace qm {
namespace {

using namespace std::string_literals;

/// A stream's properties byte, and what follows its header.
struct Stream {
  uint8_t properties;
  std::string body;
};

/// Every area has its exact size, so that the sanitizer sees a step beyond it. What the decoder
/// leaves unwritten reads "?".
std::optional<std::string> decode(const Stream& stream, size_t output_size) {
  const LzmaProperties properties = split_properties(stream.properties);
  std::vector<Probability> probabilities(probability_count(properties));
  const std::vector<uint8_t> input(stream.body.begin(), stream.body.end());
  std::vector<uint8_t> output(output_size, '?');
  if (!decode_lzma(properties, probabilities.data(), input.data(), input.size(), output.data(),
                   output.size())) {
    return std::nullopt;
  }
  return std::string(output.begin(), output.end());
}

std::string xz(const std::string& format, const std::string& filter, const std::string& data) {
  return Command({"xz", format, filter}).input(data).capture_output().check().output;
}

Stream with_end_marker(const std::string& data, const std::string& options = "dict=64KiB") {
  const std::string file = xz("--format=lzma", "--lzma1=" + options, data);
  return {static_cast<uint8_t>(file.at(0)), file.substr(LZMA_HEADER_BYTES)};
}

/// xz ends every .lzma file with a marker, but the chunks of its LZMA2 format are LZMA streams
/// without one. A small input makes a single chunk: five bytes of flags and sizes, the properties
/// and the body, followed by a zero that ends the file.
Stream without_end_marker(const std::string& data, const std::string& options = "dict=64KiB") {
  const std::string file = xz("--format=raw", "--lzma2=" + options, data);
  return {static_cast<uint8_t>(file.at(5)), file.substr(6, file.size() - 7)};
}

std::string noise(size_t size, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

/// Machine code, noise, runs beyond the longest match, and matches that overlap their output.
std::string mixed_sample() {
  std::string sample = read_text("/bin/sh").substr(20'000, 30'000) + noise(2000);
  for (size_t period = 1; period < 10; ++period) {
    for (int i = 0; i < 300; ++i) sample += sample.substr(31'000 + 10 * period, period);
  }
  return sample;
}

TEST(Lzma, AgreesWithXzOnAllPropertiesThatXzCanWrite) {
  const std::string sample = mixed_sample();
  for (int lc = 0; lc <= 4; ++lc) {
    for (int lp = 0; lc + lp <= 4; ++lp) {
      for (int pb = 0; pb <= 4; ++pb) {
        const std::string options = "dict=64KiB,lc=" + std::to_string(lc) +
                                    ",lp=" + std::to_string(lp) + ",pb=" + std::to_string(pb);
        EXPECT_TRUE(decode(with_end_marker(sample, options), sample.size()) == sample) << options;
        EXPECT_TRUE(decode(without_end_marker(sample, options), sample.size()) == sample)
            << options;
      }
    }
  }
}

TEST(Lzma, AgreesWithXzOnRealAndAwkwardInput) {
  const std::pair<const char*, std::string> cases[] = {
      {"nothing", ""},
      {"one byte", "\xFF"},
      {"a match that reaches the first byte", "abcabcabcabc"},
      {"incompressible", noise(100'000)},
      {"a far match", noise(1000) + std::string(3'000'000, '\0') + noise(1000)},
      {"a host program", read_text("/bin/bash")},
      {"a MIPS library", read_text("/usr/mipsel-linux-gnu/lib/libm.so.6")},
  };
  for (const auto& [name, data] : cases) {
    // With room to spare, only the end marker can stop the decoder.
    EXPECT_TRUE(decode(with_end_marker(data, "dict=4MiB"), data.size() + 2) == data + "??") << name;
  }
}

TEST(Lzma, CutsAMatchOffAtTheOutputSize) {
  EXPECT_EQ(decode(with_end_marker(std::string(200, 'a')), 5), "aaaaa");
}

TEST(Lzma, NeedsEveryByteOfAStream) {
  const std::string data = mixed_sample().substr(0, 500);
  for (const auto& [whole, room] : {std::pair{without_end_marker(data), data.size()},
                                    std::pair{with_end_marker(data), data.size() + 1}}) {
    ASSERT_TRUE(decode(whole, room));
    for (size_t size = 0; size < whole.body.size(); ++size) {
      EXPECT_FALSE(decode({whole.properties, whole.body.substr(0, size)}, room)) << size;
    }
  }
  EXPECT_FALSE(decode({0, std::string(4, '\0')}, 0));
}

TEST(Lzma, RefusesAMatchBeforeTheFirstByte) {
  // While all probabilities are even, the stream's bits are the decoder's decisions.
  const std::pair<const char*, std::string> starts[] = {
      {"a new match at the nearest distance", "\0\x80\x00\x04"s},
      {"a one-byte repeat", "\0\xC8"s},
      {"a long repeat", "\0\xD1"s},
  };
  for (const auto& [name, start] : starts) {
    EXPECT_FALSE(decode({0x6D, start + std::string(20, '\0')}, 1)) << name;
  }
}

TEST(Lzma, StaysInsideItsAreasOnDamagedStreamsWithAnyProperties) {
  const Stream sound = with_end_marker(mixed_sample());
  std::mt19937 random(1);
  for (uint8_t properties = 0; is_properties_byte(properties); ++properties) {
    Stream damaged = sound;
    damaged.body[random() % damaged.body.size()] ^= 0x10;
    decode(damaged, 40'000);
    decode({properties, sound.body}, 40'000);
  }
}

}  // namespace
}  // namespace qm
