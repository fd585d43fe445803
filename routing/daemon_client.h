// The door to the routing daemons' text ports on this node.
#pragma once

#include <string>
#include <string_view>

#include "runtime/export.h"

namespace qm {

struct DaemonAnswer {
  /// All that arrived, also of an answer that broke off.
  std::string text;
  /// False when the daemon refused the connection or did not close it in time.
  bool complete = false;
};

/// Sends "/<request>" to olsrd's txtinfo plugin and waits 4 seconds at most. Logs nothing.
DaemonAnswer ask_olsrd(std::string_view request);

/// The same for olsrd2's telnet port, with 2 seconds.
QM_EXPORT DaemonAnswer ask_olsrd2(std::string_view request);

}  // namespace qm
