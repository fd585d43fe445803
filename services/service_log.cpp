#include "services/service_log.h"

#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm {

std::string get_safe_filename(std::string_view text) { return with_underscores(text, ".-"); }

std::string get_service_log_filename(std::string_view service, const Strings& parts) {
  Strings words{std::string(service)};
  append(words, parts);
  make_directories(SERVICES_LOG_BASE);
  return concat({SERVICES_LOG_BASE, "/", get_safe_filename(join(words, ".")), ".log"});
}

std::string get_service_log_content(std::string_view service, std::int32_t max_lines,
                                    const Strings& parts) {
  if (max_lines < 0) fail("The number of lines is negative");
  const auto path = get_service_log_filename(service, parts);
  return max_lines == 0 ? read_text(path) : join_lines(last_items(read_lines(path), max_lines));
}

}  // namespace qm
