// Log files that belong to one service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view SERVICES_LOG_BASE = "/var/log/qm-services";

/// The text with "_" for every character but letters, digits, ".", "_" and "-".
std::string get_safe_filename(std::string_view text);

/// The path of the service's log with these further name parts. Creates its directory.
std::string get_service_log_filename(std::string_view service, const Strings& parts);

/// The last lines of that log, or all of it for 0; empty when it was never written.
std::string get_service_log_content(std::string_view service, std::int32_t max_lines,
                                    const Strings& parts);

}  // namespace qm
