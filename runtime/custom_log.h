// Small logs below /var/log that the web interface shows.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// The log's path. Creates its directory, so that the caller can write there.
std::string get_custom_log_filename(std::string_view name);

/// Empty for a log that was never written.
std::string get_custom_log_content(std::string_view name);

/// Appends a dated line, and drops the oldest lines of a log that has grown too large.
void append_to_custom_log(std::string_view name, std::string_view event, std::string_view message);

}  // namespace qm
