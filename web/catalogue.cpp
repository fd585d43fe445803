#include "web/catalogue.h"

#include "runtime/environment.h"
#include "runtime/files.h"

namespace qm {
namespace {

constexpr std::string_view CATALOGUES_DIR = "/usr/lib/lua/luci/i18n";

// A catalogue is its texts, an index, and the offset of that index. An index entry is four
// big-endian words: the key, the number of plural forms, and the text's offset and length.
constexpr std::size_t WORD_BYTES = 4;
constexpr std::size_t ENTRY_BYTES = 4 * WORD_BYTES;

std::uint32_t byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t signed_byte_at(std::string_view bytes, std::size_t at) {
  return (byte_at(bytes, at) ^ 0x80U) - 0x80U;
}

std::uint32_t pair_at(std::string_view bytes, std::size_t at) {
  return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8;
}

std::uint32_t word_at(std::string_view bytes, std::size_t at) {
  std::uint32_t word = 0;
  for (std::size_t index = 0; index < WORD_BYTES; ++index) {
    word = word << 8 | byte_at(bytes, at + index);
  }
  return word;
}

Strings read_catalogues() {
  const auto suffix = concat({".", environment_value("QM_WEB_LANGUAGE"), ".lmo"});
  Strings catalogues;
  for (const auto& name : sorted(list_directory(CATALOGUES_DIR))) {
    if (ends_with(name, suffix)) {
      catalogues.push_back(read_text(concat({CATALOGUES_DIR, "/", name})));
    }
  }
  return catalogues;
}

}  // namespace

std::uint32_t catalogue_key(std::string_view text) {
  auto key = static_cast<std::uint32_t>(text.size());
  for (; text.size() >= 4; text.remove_prefix(4)) {
    key += pair_at(text, 0);
    key ^= key << 16 ^ pair_at(text, 2) << 11;
    key += key >> 11;
  }
  if (text.size() == 3) {
    key += pair_at(text, 0);
    key ^= key << 16 ^ signed_byte_at(text, 2) << 18;
    key += key >> 11;
  } else if (text.size() == 2) {
    key += pair_at(text, 0);
    key ^= key << 11;
    key += key >> 17;
  } else if (text.size() == 1) {
    key += signed_byte_at(text, 0);
    key ^= key << 10;
    key += key >> 1;
  }
  key ^= key << 3;
  key += key >> 5;
  key ^= key << 4;
  key += key >> 17;
  key ^= key << 25;
  return key + (key >> 6);
}

std::optional<std::string_view> find_in_catalogue(std::string_view catalogue, std::uint32_t key) {
  if (catalogue.size() < WORD_BYTES + ENTRY_BYTES) return std::nullopt;
  const auto index_end = catalogue.size() - WORD_BYTES;
  for (std::size_t at = word_at(catalogue, index_end); at <= index_end - ENTRY_BYTES;
       at += ENTRY_BYTES) {
    if (word_at(catalogue, at) != key) continue;
    const auto offset = word_at(catalogue, at + 2 * WORD_BYTES);
    if (offset < index_end) {
      return catalogue.substr(offset, word_at(catalogue, at + 3 * WORD_BYTES));
    }
  }
  return std::nullopt;
}

std::string translate(std::string_view source) {
  static const Strings catalogues = read_catalogues();
  auto text = join(split_words(source), " ");
  for (const auto& catalogue : catalogues) {
    if (const auto found = find_in_catalogue(catalogue, catalogue_key(text))) {
      return std::string(*found);
    }
  }
  return text;
}

std::string fill(std::string_view pattern, const Strings& values) {
  std::string text;
  auto next = values.begin();
  while (!pattern.empty()) {
    const bool is_place =
        next != values.end() && (starts_with(pattern, "%s") || starts_with(pattern, "%d"));
    text += is_place ? std::string_view(*next++) : pattern.substr(0, 1);
    pattern.remove_prefix(is_place ? 2 : 1);
  }
  return text;
}

}  // namespace qm
