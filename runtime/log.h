// The door to the system log. Logging never fails.
#pragma once

#include <string_view>

#include "runtime/process.h"
#include "runtime/text.h"

namespace qm {

constexpr int LOG_MESSAGE_LENGTH = 420;

/// Whether `qm-core.settings.debug` was true when this program first asked.
bool is_debug_enabled();

/// As `msg_info`, but only with debugging enabled.
void msg_debug(std::string_view message);

/// Logs under this program's tag, in as many entries as the message needs.
void msg_info(std::string_view message);

/// Logs "[ERROR] <message>" as one entry, and writes it to standard error, both made
/// `as_log_entry`.
void msg_error(std::string_view message);

/// `msg_error`, then ends the operation with status 1 and no further log entry.
[[noreturn]] void refuse(std::string_view message);

/// Logs each non-empty line, made `as_log_entry`, as an entry under the tag; an empty tag is the
/// logger's default.
void log_lines(std::string_view tag, std::string_view lines);

/// Sends a process's output to `log_lines`.
LineSink log_sink(std::string tag);

/// The text as one entry of the log: each tab and line break a blank, as in the lines of
/// `msg_info`, and each other control and each byte that is no UTF-8 made `printable`.
std::string as_log_entry(std::string_view text);

/// Packs the words of a message into lines that the system log does not cut.
Strings split_message(std::string_view message, std::size_t budget = LOG_MESSAGE_LENGTH);

}  // namespace qm
