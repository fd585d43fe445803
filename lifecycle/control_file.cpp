#include "lifecycle/control_file.h"

#include "runtime/text.h"

namespace qm {

std::string control_field(std::string_view description, std::string_view field) {
  while (!description.empty()) {
    const auto line = take_line(description);
    if (before(line, ":") == field) return std::string(trim(after(line, ":")));
  }
  return {};
}

}  // namespace qm
