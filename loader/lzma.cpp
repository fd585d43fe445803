#include "loader/lzma.h"

namespace qm {
namespace {

constexpr uint32_t MAX_POSITION_STATES = 16;
constexpr uint32_t MIN_MATCH_LENGTH = 2;
constexpr uint32_t END_MARKER = UINT32_MAX;

/// The kinds of the last few symbols, folded into one of twelve states.
class History {
 public:
  static constexpr uint32_t STATES = 12;

  uint32_t state() const { return state_; }
  bool ends_in_literal() const { return state_ < 7; }

  void add_literal() { state_ = AFTER_LITERAL[state_]; }
  void add_match() { state_ = ends_in_literal() ? 7 : 10; }
  void add_repeat() { state_ = ends_in_literal() ? 8 : 11; }
  void add_one_byte_repeat() { state_ = ends_in_literal() ? 9 : 11; }

 private:
  static constexpr uint8_t AFTER_LITERAL[STATES] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

  uint32_t state_ = 0;
};

struct LengthModel {
  Probability beyond_short;
  Probability beyond_medium;
  Probability short_lengths[MAX_POSITION_STATES][8];
  Probability medium_lengths[MAX_POSITION_STATES][8];
  Probability long_lengths[256];
};

/// The start of the probability area. The cells for literals follow it.
struct MatchModel {
  Probability is_match[History::STATES][MAX_POSITION_STATES];
  Probability is_repeat[History::STATES];
  Probability is_older_than[3][History::STATES];
  Probability is_long_repeat[History::STATES][MAX_POSITION_STATES];
  Probability distance_slots[4][64];
  Probability near_distances[114];
  Probability far_distance_ends[16];
  LengthModel match_lengths;
  LengthModel repeat_lengths;
};

constexpr size_t MATCH_CELLS = 1846;
static_assert(sizeof(MatchModel) == MATCH_CELLS * sizeof(Probability));

/// One plain tree, and one for each value of a predicted bit.
constexpr size_t CELLS_PER_LITERAL_CONTEXT = size_t{3} * 256;

/// Distances count from 0, the byte last written, as they do in the stream.
class Decoder {
 public:
  Decoder(LzmaProperties properties, Probability* probabilities, RangeDecoder bits, uint8_t* output,
          size_t output_size)
      : bits_(bits),
        model_(*reinterpret_cast<MatchModel*>(probabilities)),
        literal_cells_(probabilities + MATCH_CELLS),
        lc_(properties.lc),
        literal_position_mask_((1U << properties.lp) - 1),
        position_mask_((1U << properties.pb) - 1),
        output_(output),
        output_size_(output_size) {}

  bool run() {
    while (written_ < output_size_ && !bits_.starved()) {
      if (!bits_.decision(model_.is_match[history_.state()][position_state()])) {
        append_literal();
        continue;
      }
      const uint32_t length = read_match();
      if (distances_[0] == END_MARKER) break;
      if (distances_[0] >= written_) return false;
      append_match(length);
    }
    return !bits_.starved();
  }

 private:
  size_t position_state() const { return written_ & position_mask_; }

  void append_literal() {
    const size_t context = ((written_ & literal_position_mask_) << lc_) + (last_byte_ >> (8 - lc_));
    Probability* cells = literal_cells_ + context * CELLS_PER_LITERAL_CONTEXT;
    last_byte_ = history_.ends_in_literal()
                     ? bits_.tree(cells, 8)
                     : read_predicted_literal(cells, output_[written_ - distances_[0] - 1]);
    output_[written_++] = static_cast<uint8_t>(last_byte_);
    history_.add_literal();
  }

  /// After a match, the byte that would have continued it chooses the tree for each bit, until the
  /// first bit that differs.
  uint32_t read_predicted_literal(Probability* cells, uint32_t prediction) {
    uint32_t node = 1;
    uint32_t agreed = 1;
    for (int shift = 7; shift >= 0; --shift) {
      const uint32_t predicted = prediction >> shift & 1;
      const uint32_t bit = bits_.digit(cells[256 * (agreed << predicted) + node]);
      node = 2 * node + bit;
      agreed &= ~(bit ^ predicted);
    }
    return node - 256;
  }

  /// Returns the match's length, and puts its distance first among the recent ones.
  uint32_t read_match() {
    const uint32_t state = history_.state();
    const bool is_repeat = bits_.decision(model_.is_repeat[state]);
    if (is_repeat && !recall_distance(state) &&
        !bits_.decision(model_.is_long_repeat[state][position_state()])) {
      history_.add_one_byte_repeat();
      return 1;
    }
    const uint32_t length = read_length(is_repeat ? model_.repeat_lengths : model_.match_lengths);
    if (is_repeat) {
      history_.add_repeat();
    } else {
      history_.add_match();
      promote(read_distance(length), 3);
    }
    return length;
  }

  /// Reads which recent distance a match repeats. False if it is the most recent one already.
  bool recall_distance(uint32_t state) {
    uint32_t age = 0;
    while (age < 3 && bits_.decision(model_.is_older_than[age][state])) ++age;
    if (age == 1) promote(distances_[1], 1);
    if (age == 2) promote(distances_[2], 2);
    if (age == 3) promote(distances_[3], 3);
    return age > 0;
  }

  /// Makes `distance` the most recent one, in exchange for the one of the given age.
  void promote(uint32_t distance, uint32_t age) {
    if (age >= 3) distances_[3] = distances_[2];
    if (age >= 2) distances_[2] = distances_[1];
    distances_[1] = distances_[0];
    distances_[0] = distance;
  }

  uint32_t read_length(LengthModel& model) {
    if (!bits_.decision(model.beyond_short)) {
      return MIN_MATCH_LENGTH + bits_.tree(model.short_lengths[position_state()], 3);
    }
    if (!bits_.decision(model.beyond_medium)) {
      return MIN_MATCH_LENGTH + 8 + bits_.tree(model.medium_lengths[position_state()], 3);
    }
    return MIN_MATCH_LENGTH + 16 + bits_.tree(model.long_lengths, 8);
  }

  /// A slot gives a distance's two highest bits and the number of bits below them.
  uint32_t read_distance(uint32_t length) {
    constexpr uint32_t FIRST_NEAR_SLOT = 4;
    constexpr uint32_t FIRST_FAR_SLOT = 14;
    constexpr uint32_t END_BITS = 4;

    const uint32_t context = length - MIN_MATCH_LENGTH < 3 ? length - MIN_MATCH_LENGTH : 3;
    const uint32_t slot = bits_.tree(model_.distance_slots[context], 6);
    if (slot < FIRST_NEAR_SLOT) return slot;
    const uint32_t low_bits = slot / 2 - 1;
    const uint32_t base = (2 + slot % 2) << low_bits;
    if (slot < FIRST_FAR_SLOT) {
      return base + bits_.reverse_tree(model_.near_distances + (base - slot), low_bits);
    }
    const uint32_t middle = bits_.even_bits(low_bits - END_BITS) << END_BITS;
    return base + middle + bits_.reverse_tree(model_.far_distance_ends, END_BITS);
  }

  /// Byte by byte, because a match may overlap its own output.
  void append_match(size_t length) {
    if (length > output_size_ - written_) length = output_size_ - written_;
    uint8_t* target = output_ + written_;
    const uint8_t* source = target - distances_[0] - 1;
    for (size_t i = 0; i < length; ++i) last_byte_ = target[i] = source[i];
    written_ += length;
  }

  RangeDecoder bits_;
  MatchModel& model_;
  Probability* const literal_cells_;
  const uint32_t lc_;
  const uint32_t literal_position_mask_;
  const uint32_t position_mask_;
  uint8_t* const output_;
  const size_t output_size_;
  size_t written_ = 0;
  uint32_t last_byte_ = 0;
  History history_;
  uint32_t distances_[4] = {};  ///< of the last matches, the most recent first
};

}  // namespace

size_t probability_count(LzmaProperties properties) {
  return MATCH_CELLS + (CELLS_PER_LITERAL_CONTEXT << (properties.lc + properties.lp));
}

// Flattened, so that the decoder's state can stay in registers.
[[gnu::flatten]] bool decode_lzma(LzmaProperties properties, Probability* probabilities,
                                  const uint8_t* input, size_t input_size, uint8_t* output,
                                  size_t output_size) {
  const size_t cells = probability_count(properties);
  for (size_t i = 0; i < cells; ++i) probabilities[i] = RangeDecoder::CERTAINTY / 2;
  return Decoder(properties, probabilities, {input, input_size}, output, output_size).run();
}

}  // namespace qm
