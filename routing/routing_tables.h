// The names of the kernel's routing tables. Their ids are a local detail of each node.
#pragma once

#include <string>
#include <string_view>

#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

constexpr std::string_view RT_FILE = "/etc/iproute2/rt_tables";
constexpr int RT_START_ID = 11;

constexpr std::string_view ROUTING_TABLE_MESH = "olsrd";
constexpr std::string_view ROUTING_TABLE_MESH_DEFAULT = "olsrd-default";
constexpr std::string_view ROUTING_TABLE_QM_UPLINK = "qm-tunnel";

/// The id of each entry of that name: normally one, or none. Creates a missing registry.
Strings get_routing_table_id(std::string_view name);

/// The table's id. One that is not registered yet gets the lowest free id, for good.
QM_EXPORT std::string add_routing_table(std::string_view name);

}  // namespace qm
