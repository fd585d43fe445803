// The addresses of our pages, below the framework's base URL.
#pragma once

#include <string>

#include "runtime/text.h"

namespace qm {

/// "quelmar", followed by the elements.
Strings qm_path(const Strings& elements);

/// Leaves out an element with a character that a URL would have to encode.
std::string qm_url(const Strings& elements = {});

/// The same for a page of the framework itself.
std::string framework_url(const Strings& elements = {});

/// The requested page, without the query.
std::string own_url();

}  // namespace qm
