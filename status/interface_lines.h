// The table `ifaces` of the status dump.
#pragma once

#include <string>

#include "status/dump_line.h"

namespace qm {

/// One line for each interface, but "lo", that is up or is a bridge with ports. Never fails.
std::string dump_interfaces(const DumpStamp& stamp);

}  // namespace qm
