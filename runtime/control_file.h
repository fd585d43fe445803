// The package manager's descriptions of packages: lines of the form "<Field>: <value>".
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// Holds a file "<package>.control" for each installed package.
constexpr std::string_view PACKAGE_INFO_DIR = "/usr/lib/opkg/info";

/// The value of the first such field; empty when there is none.
std::string control_field(std::string_view description, std::string_view field);

/// The descriptions in a listing of several packages, where each begins with its field "Package".
Strings split_descriptions(std::string_view listing);

}  // namespace qm
