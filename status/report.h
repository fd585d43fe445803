// The archive of diagnostic files that an operator sends to the network's support.
#pragma once

#include <string_view>

namespace qm {

constexpr std::string_view REPORTS_FILE = "/tmp/qm_report.tar.gz";

/// Runs every report part in a scratch directory and packs what they wrote. A part that fails is
/// only logged. The new archive replaces the old one in one step.
void generate_report();

}  // namespace qm
