// Fetching a document from the network's servers or from the internet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The body behind a URL, given with any further arguments for the HTTP clients. Trusts first the
/// network's own CA, then the public ones; fails with the status of the last attempt.
std::string http_request(const Strings& arguments);

/// As `http_request`; nothing on a failure.
std::optional<std::string> try_http_request(std::string_view url);

}  // namespace qm
