#include "runtime/banner.h"

#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace qm {
namespace {

constexpr std::string_view MARKER_LINE = " ------------------- system events -------------------\n";

/// The second keyword is that of older firmware.
bool has_marker(std::string_view banner) {
  return contains(banner, "system events") || contains(banner, "clean_restart_log");
}

}  // namespace

void add_banner_event(std::string_view event, std::string_view timestamp) {
  auto line = concat({" - ", timestamp.empty() ? date_text() : timestamp, " - ", event, " -"});
  if (line.size() < BANNER_WIDTH) line.resize(BANNER_WIDTH, '-');
  const auto marker = has_marker(read_text(BANNER_FILE)) ? "" : MARKER_LINE;
  append_to_file(BANNER_FILE, concat({marker, line, "\n"}));
  flush_file_systems();
}

void clean_restart_log() {
  Strings kept;
  for (const auto& line : read_lines(BANNER_FILE)) {
    if (nth_word(line, 1) != "-") kept.push_back(line);
  }
  replace_file(BANNER_FILE, join_lines(kept));
  flush_file_systems();
}

}  // namespace qm
