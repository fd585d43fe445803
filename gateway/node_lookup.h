// Asking the node directory about single nodes. What it does not know is empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

/// One member of the answer's top-level object. `query` is its name, with or without "@." in front.
std::optional<std::string> request_field_from_api(std::string_view path, std::string_view query);

/// The main IP of the node that has the address, as its main IP or on an interface.
std::string get_main_ip_for_ip(std::string_view address);

/// The node's postal address.
std::optional<std::string> get_location_for_main_ip(std::string_view main_ip);

}  // namespace qm
