// The node's daily snapshot of itself, which olsrd's data-service plugin floods through the mesh.
#pragma once

namespace qm {

/// Replaces the dump in one step. A source that is missing or fails leaves its value empty; this
/// fails only when the file cannot be written, and the previous dump then stays.
void update_status_dump();

}  // namespace qm
