#include "platform/olsr/topology.h"

#include "runtime/descriptor.h"
#include "runtime/files.h"

namespace qm::olsr {

std::vector<Strings> read_topology(std::string_view kind, std::size_t least_words) {
  std::vector<Strings> found;
  for (const auto& path : find_files(TOPOLOGY_DIR)) {
    if (ends_with(path, ".new")) continue;
    for (const auto& line : read_lines(path)) {
      std::string_view rest = line;
      if (take_word(rest) != kind) continue;
      auto words = split_words(rest);
      if (words.size() >= least_words) {
        found.push_back(std::move(words));
      } else {
        print_error(concat({path, ": too few words: ", line}));
      }
    }
  }
  return found;
}

std::string word_or(const Strings& words, std::size_t index, std::string_view fallback) {
  return index < words.size() ? words[index] : std::string(fallback);
}

}  // namespace qm::olsr
