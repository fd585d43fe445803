#include "runtime/control_file.h"

namespace qm {

std::string control_field(std::string_view description, std::string_view field) {
  while (!description.empty()) {
    const auto line = take_line(description);
    if (before(line, ":") == field) return std::string(trim(after(line, ":")));
  }
  return {};
}

Strings split_descriptions(std::string_view listing) {
  Strings descriptions;
  while (!listing.empty()) {
    const auto line = take_line(listing);
    if (starts_with(line, "Package:")) descriptions.emplace_back();
    if (!descriptions.empty()) descriptions.back().append(line).push_back('\n');
  }
  return descriptions;
}

}  // namespace qm
