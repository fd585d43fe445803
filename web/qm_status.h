// The public status page. It is delivered at once; the slow rows follow as fragments.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/text.h"
#include "web/request.h"
#include "web/response.h"
#include "web/view.h"

namespace qm {

/// The size of the memory chips, from what the kernel leaves usable; both in megabytes.
std::int64_t installed_memory(std::int64_t usable);

/// The telling lines of each interface in the output of `iwinfo`.
std::vector<Strings> summarise_wireless(std::string_view listing);

/// The list `neighbours` from lines of six fields, or else `wifi_setup`, a page to find some.
View neighbour_view(std::string_view lines);

Response status_overview(const Request& request);
Response status_network(const Request& request);
Response status_neighbors(const Request& request);
Response status_modules(const Request& request);
Response status_issues(const Request& request);
Response status_firmware_update_info(const Request& request);

}  // namespace qm
