// What the status dump tells of the optional modules. The members of an absent module are there,
// with empty values. Nothing here fails: an operation that does counts as one without an answer.
#pragma once

#include <string_view>

#include "status/dump_line.h"

namespace qm {

void add_olsr2_values(DumpLine& line);
void add_captive_portal_values(DumpLine& line, std::string_view node_id);
void add_gateway_client_values(DumpLine& line);
void add_user_gateway_values(DumpLine& line);

}  // namespace qm
