// The network's directory of its nodes.
#pragma once

#include <string>
#include <string_view>

#include "network/json.h"
#include "runtime/export.h"

namespace qm {

/// `QUELMAR_API_URL`.
std::string node_directory_url();

/// The answer behind that URL with the path appended; null when there is none.
QM_EXPORT Json ask_node_directory(std::string_view path);

/// "AP<a>-<b>" for the main IP 192.168.<a>.<b>; any other text is its own name.
QM_EXPORT std::string get_name_for_main_ip(std::string_view main_ip);

}  // namespace qm
