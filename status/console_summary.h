// The command `qm-status`: the node's state at a glance, for an operator on the console.
#pragma once

namespace qm {

void print_console_summary();

}  // namespace qm
