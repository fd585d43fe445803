#include "services/key_value_list.h"

#include <algorithm>

#include "runtime/text.h"

namespace qm {

std::string get_from_key_value_list(std::string_view key, std::string_view separator,
                                    std::string_view list) {
  for (auto token = take_word(list); !token.empty(); token = take_word(list)) {
    if (before(token, separator) != key) continue;
    return std::string(contains(token, separator) ? after(token, separator) : token);
  }
  return {};
}

std::string replace_in_key_value_list(std::string_view key, std::string_view separator,
                                      std::string_view value, std::string_view list) {
  auto tokens = split_words(list);
  auto place = std::find_if(tokens.begin(), tokens.end(),
                            [&](const auto& token) { return before(token, separator) == key; });
  auto& token = place == tokens.end() ? tokens.emplace_back() : *place;
  token = concat({key, separator, value});
  return join(tokens, " ");
}

}  // namespace qm
