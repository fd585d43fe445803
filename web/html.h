// Escaping, and the small pieces of markup that all pages share.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

enum class Box { error, info };

/// The text as the content of an element or of a quoted attribute.
std::string html_escape(std::string_view text);

/// The state of a marker, as the style sheet knows it.
inline const char* bool_to_yn(bool value) { return value ? "y" : "n"; }

std::string html_box(std::string_view text, Box kind);

/// A box for each message that is not empty.
std::string html_display_message_list(const Strings& messages, Box kind);

std::string get_html_loading_spinner(std::string_view name, std::string_view style = {});

}  // namespace qm
