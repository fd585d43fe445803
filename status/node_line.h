// The table `nodes` of the status dump.
#pragma once

#include <string>

#include "status/dump_line.h"

namespace qm {

/// Its one line. Never fails.
std::string dump_node(const DumpStamp& stamp);

}  // namespace qm
