#include "runtime/custom_log.h"

#include "runtime/clock.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"

namespace qm {
namespace {

constexpr std::string_view LOG_DIR = "/var/log";
constexpr std::int64_t MAX_LOG_BYTES = 10000;
/// Dropping many lines at once saves rewriting the file at every append.
constexpr int DROPPED_LINES = 30;

void drop_oldest_lines(std::string_view path) {
  const auto content = read_text(path);
  std::string_view rest = content;
  for (int line = 0; line < DROPPED_LINES; ++line) take_line(rest);
  write_file(path, rest);
}

}  // namespace

std::string get_custom_log_filename(std::string_view name) {
  make_directories(LOG_DIR);
  return concat({LOG_DIR, "/", name, ".log"});
}

std::string get_custom_log_content(std::string_view name) {
  return read_text(get_custom_log_filename(name));
}

void append_to_custom_log(std::string_view name, std::string_view event, std::string_view message) {
  try {
    const auto path = get_custom_log_filename(name);
    append_to_file(path, concat({date_text(), " openvpn [", event, "]: ", message, "\n"}));
    if (get_filesize(path) > MAX_LOG_BYTES) drop_oldest_lines(path);
  } catch (const Failure& failure) {
    msg_error(failure.what());
  }
}

}  // namespace qm
