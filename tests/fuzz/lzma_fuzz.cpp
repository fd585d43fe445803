// The loader's decoder. An input is a properties byte, a 16-bit output size and a stream's body.
#include <optional>
#include <vector>

#include "loader/lzma.h"
#include "tests/fuzz/target.h"

namespace qm {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// More makes the fuzzer spend its time on clearing cells. The decoder's own tests go further.
constexpr std::uint32_t MOST_LITERAL_CONTEXT_BITS = 4;

/// Every area has its exact size, and holds `litter` as the board's RAM holds anything.
std::optional<Bytes> decode(LzmaProperties properties, const Bytes& body, std::size_t size,
                            std::uint8_t litter) {
  std::vector<Probability> probabilities(probability_count(properties), litter);
  Bytes output(size, litter);
  if (!decode_lzma(properties, probabilities.data(), body.data(), body.size(), output.data(),
                   size)) {
    return std::nullopt;
  }
  return output;
}

}  // namespace

void fuzz(std::string_view input) {
  const auto byte = [input](std::size_t at) { return static_cast<std::uint8_t>(input[at]); };
  if (input.size() < 3 || !is_properties_byte(byte(0))) return;
  const auto properties = split_properties(byte(0));
  if (properties.lc + properties.lp > MOST_LITERAL_CONTEXT_BITS) return;
  const std::size_t size = byte(1) + 256U * byte(2);
  Bytes body(input.begin() + 3, input.end());

  const auto whole = decode(properties, body, size, 0x00);
  if (!whole) return;

  // Neither the room, nor its old content, nor what follows the stream may change what is written.
  body.push_back(0xFF);
  const auto part = decode(properties, body, size - size / 4, 0xFF);
  REQUIRE(part);
  auto at = std::mismatch(part->begin(), part->end(), whole->begin());
  // Behind an end marker, nothing is written at all.
  for (; at.first != part->end(); ++at.first, ++at.second) {
    REQUIRE(*at.first == 0xFF && *at.second == 0x00);
  }
}

}  // namespace qm
