// The mesh as the routing daemons' stand-ins believe it to be: they speak no protocol and read the
// files of one folder instead. docs/lab.md describes the lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm::olsr {

constexpr const char* TOPOLOGY_DIR = "/etc/topology";

/// The words behind the keyword of every line of the kind, in the order of files and lines. Lines
/// with fewer words are reported and left out. Files that are still being written end in ".new".
std::vector<Strings> read_topology(std::string_view kind, std::size_t least_words);

/// The word at the index, if the line is that long.
std::string word_or(const Strings& words, std::size_t index, std::string_view fallback);

}  // namespace qm::olsr
