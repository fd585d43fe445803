#include "runtime/log.h"

#include <unistd.h>

#include <algorithm>

#include "runtime/config_store.h"
#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/failure.h"

namespace qm {
namespace {

/// Of a line's budget, this much is left unused.
constexpr std::size_t LINE_RESERVE = 6;

/// Tabs and line breaks part the words of an entry, as blanks do.
std::string with_blanks_for_breaks(std::string_view text) {
  return replace_all(replace_all(text, "\t", " "), "\n", " ");
}

std::string log_tag() { return concat({program_name(), "[", decimal(::getpid()), "]"}); }

void run_logger(Strings argv, std::string_view input) {
  succeeds([&] { Command(std::move(argv)).input(input).discard_errors().read_only().run(); });
}

}  // namespace

bool is_debug_enabled() {
  static const bool enabled = uci_is_true(uci_get("qm-core.settings.debug", "false"));
  return enabled;
}

void msg_debug(std::string_view message) {
  if (is_debug_enabled()) msg_info(message);
}

void msg_info(std::string_view message) {
  log_lines(log_tag(), join_lines(split_message(message)));
}

void msg_error(std::string_view message) {
  const auto entry = as_log_entry(concat({"[ERROR] ", message}));
  run_logger({"logger", "-t", log_tag(), entry}, "");
  print_error(concat({log_tag(), ": ", entry}));
}

void refuse(std::string_view message) {
  msg_error(message);
  throw ReportedFailure();
}

void log_lines(std::string_view tag, std::string_view lines) {
  auto lines_shown = split_words(lines, "\n");
  for (auto& line : lines_shown) line = as_log_entry(line);
  const auto entries = join_lines(lines_shown);
  if (entries.empty()) return;
  run_logger(tag.empty() ? Strings{"logger"} : Strings{"logger", "-t", std::string(tag)}, entries);
}

LineSink log_sink(std::string tag) {
  return [tag = std::move(tag)](std::string_view lines) { log_lines(tag, lines); };
}

std::string as_log_entry(std::string_view text) {
  // The operator reads the log on a terminal, and an entry may quote what a stranger sent.
  return printable(with_blanks_for_breaks(text));
}

Strings split_message(std::string_view message, std::size_t budget) {
  const std::size_t width = std::max(budget, LINE_RESERVE + 1) - LINE_RESERVE;
  const auto text = with_blanks_for_breaks(message);
  Strings lines;
  for (std::string_view rest = text; !rest.empty();) {
    const auto blank = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
    // A word that is longer than a line goes on in the next one.
    const bool within_word = blank == std::string_view::npos;
    const auto line = rest.substr(0, within_word ? width : blank);
    if (!trim(line).empty()) lines.emplace_back(line);
    rest.remove_prefix(std::min(line.size() + (within_word ? 0 : 1), rest.size()));
  }
  return lines;
}

}  // namespace qm
