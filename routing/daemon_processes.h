// The processes of the routing daemons.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/export.h"

namespace qm {

constexpr std::string_view OLSRD_INIT_SCRIPT = "/etc/init.d/olsrd";

/// How many processes have a program path that ends in "/<daemon>".
QM_EXPORT std::size_t count_daemon_processes(std::string_view daemon);

}  // namespace qm
