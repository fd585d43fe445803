// Looking for wireless cells in reach, and the operator's tool `qm-wifi`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "network/iwinfo.h"
#include "runtime/text.h"

namespace qm {

/// The scanner's cell list; empty for a radio without a wireless interface. An access point on a
/// radar-detection channel cannot scan, so it is moved indoors meanwhile, which drops its stations.
std::string run_iwinfo_scan(std::string_view radio);

/// The open cells of the mesh as "<signal>\t<channel>\t<quality>\t<name>", the weakest first. A
/// cell with control characters is left out.
Strings list_mesh_cells(const Cells& cells);

Strings get_potential_quelmar_scan_results_for_device(std::string_view radio);

/// `qm-wifi [<command> [<device>]]`.
bool run_wifi_tool(std::optional<std::string_view> command, std::optional<std::string_view> device);

}  // namespace qm
