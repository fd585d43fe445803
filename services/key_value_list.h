// Lists of blank-separated "<key><separator><value>" tokens, such as a service's details.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// The value of the key's first token. A token without a separator is its own key and value.
std::string get_from_key_value_list(std::string_view key, std::string_view separator,
                                    std::string_view list);

/// The list with a new token in the place of the key's first one, or else at the end.
std::string replace_in_key_value_list(std::string_view key, std::string_view separator,
                                      std::string_view value, std::string_view list);

}  // namespace qm
