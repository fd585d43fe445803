// The arithmetic layer of LZMA: turns the stream's bytes into bits, and learns their probabilities.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace qm {

/// The chance that a bit is 0, in 2048ths.
using Probability = uint32_t;

class RangeDecoder {
 public:
  static constexpr uint32_t PROBABILITY_BITS = 11;
  static constexpr Probability CERTAINTY = 1U << PROBABILITY_BITS;

  RangeDecoder(const uint8_t* input, size_t size) : next_(input), end_(input + size) {
    for (int i = 0; i < 5; ++i) shift_in_byte();
  }

  /// Whether a byte was needed beyond the input's end. All bits since then are meaningless.
  bool starved() const { return starved_; }

  /// A bit that the caller branches on.
  bool decision(Probability& probability) {
    const uint32_t bound = (range_ >> PROBABILITY_BITS) * probability;
    const bool is_one = code_ >= bound;
    if (is_one) {
      range_ -= bound;
      code_ -= bound;
      probability = after_one(probability);
    } else {
      range_ = bound;
      probability = after_zero(probability);
    }
    refill();
    return is_one;
  }

  /// A bit of a number. Those are close to random, so masks are faster than a branch that the
  /// processor would often mispredict.
  uint32_t digit(Probability& probability) {
    const Probability before = probability;
    const uint32_t bound = (range_ >> PROBABILITY_BITS) * before;
    const uint32_t bit = code_ >= bound ? 1 : 0;
    const uint32_t if_one = 0 - bit;
    range_ = bound + ((range_ - 2 * bound) & if_one);
    code_ -= bound & if_one;
    probability = (after_one(before) & if_one) | (after_zero(before) & ~if_one);
    refill();
    return bit;
  }

  /// A number, highest bit first. The bits so far choose the next cell: the root is `cells[1]`.
  uint32_t tree(Probability* cells, uint32_t bits) {
    uint32_t node = 1;
    for (uint32_t i = 0; i < bits; ++i) node = 2 * node + digit(cells[node]);
    return node - (1U << bits);
  }

  /// A number, lowest bit first. The root is `cells[0]`.
  uint32_t reverse_tree(Probability* cells, uint32_t bits) {
    uint32_t node = 1;
    uint32_t value = 0;
    for (uint32_t i = 0; i < bits; ++i) {
      const uint32_t bit = digit(cells[node - 1]);
      node = 2 * node + bit;
      value |= bit << i;
    }
    return value;
  }

  /// A number whose bits are as often 0 as 1, highest bit first.
  uint32_t even_bits(uint32_t bits) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bits; ++i) {
      range_ /= 2;
      const uint32_t bit = code_ >= range_ ? 1 : 0;
      code_ -= range_ & (0 - bit);
      value = 2 * value + bit;
      refill();
    }
    return value;
  }

 private:
  static constexpr uint32_t LEARNING_SHIFT = 5;
  static constexpr uint32_t MIN_RANGE = 1U << 24;

  static Probability after_zero(Probability p) { return p + ((CERTAINTY - p) >> LEARNING_SHIFT); }
  static Probability after_one(Probability p) { return p - (p >> LEARNING_SHIFT); }

  void shift_in_byte() {
    code_ <<= 8;
    if (next_ == end_) {
      starved_ = true;
    } else {
      code_ |= *next_++;
    }
  }

  void refill() {
    if (range_ >= MIN_RANGE) return;
    range_ <<= 8;
    shift_in_byte();
  }

  const uint8_t* next_;
  const uint8_t* end_;
  uint32_t range_ = UINT32_MAX;
  uint32_t code_ = 0;
  bool starved_ = false;
};

}  // namespace qm
