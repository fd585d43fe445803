// A one-pass LZMA decoder that needs no dictionary: matches are copied from the output itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "loader/range_decoder.h"

namespace qm {

/// A stream starts with a properties byte, a 32-bit dictionary size and a 64-bit output size.
constexpr uint32_t LZMA_HEADER_BYTES = 13;

/// How many bits of context the encoder used.
struct LzmaProperties {
  uint32_t lc;  ///< high bits of the previous byte, for a literal
  uint32_t lp;  ///< low bits of the position, for a literal
  uint32_t pb;  ///< low bits of the position, for the kind of symbol and a match's length
};

constexpr bool is_properties_byte(uint8_t byte) { return byte < 9 * 5 * 5; }

constexpr LzmaProperties split_properties(uint8_t byte) {
  return {byte % 9U, byte / 9U % 5U, byte / 45U};
}

/// The number of cells that decoding a stream with these properties takes.
size_t probability_count(LzmaProperties properties);

/// Decodes `input`, the stream behind its header, until `output` is full or an end marker comes.
/// False if the input ends too early or refers to bytes before the output's start. Whatever the
/// input holds, nothing outside the three given areas is read or written.
[[nodiscard]] bool decode_lzma(LzmaProperties properties, Probability* probabilities,
                               const uint8_t* input, size_t input_size, uint8_t* output,
                               size_t output_size);

}  // namespace qm
