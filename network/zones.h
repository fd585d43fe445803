// The firewall's zones: who belongs to them, and changing them. Queries never fail, and changes are
// only staged unless their contract says otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/config_package.h"
#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

constexpr std::string_view ZONE_LOCAL = "lan";
constexpr std::string_view ZONE_WAN = "wan";
constexpr std::string_view ZONE_MESH = "qm_mesh";

/// The first section of the type `zone` with that name.
QM_EXPORT std::optional<UciSection> find_zone(std::string_view zone);

/// The zone's logical networks. One that lists neither networks nor devices covers the network of
/// its own name.
QM_EXPORT Strings get_zone_interfaces(std::string_view zone);

/// The devices that the zone lists without a logical network.
Strings get_zone_raw_devices(std::string_view zone);

bool is_interface_in_zone(std::string_view network, std::string_view zone);

/// A bridge's ports count; the bridge itself and the zone's raw devices do not.
bool is_device_in_zone(std::string_view device, std::string_view zone);

/// The name of the first zone that covers the network; empty when there is none.
std::string get_zone_of_interface(std::string_view network);

/// The first zone with a network on this device, which may be a bridge or one of its ports.
std::optional<std::string> get_zone_of_device(std::string_view device);

/// Adds the forwarding unless it exists.
void add_zone_forward(std::string_view source, std::string_view destination);

/// A missing zone is no failure.
void add_interface_to_zone(std::string_view zone, std::string_view network);

/// False when the zone is missing.
bool del_interface_from_zone(std::string_view zone, std::string_view network);

/// Deletes the zone with every forwarding, redirect and rule that names it.
void delete_firewall_zone(std::string_view zone);

/// Has the mesh zone masquerade what comes from the local and the uplink networks. It applies the
/// package `firewall` every time, so the change hooks run.
void update_quelmar_zone_masquerading();

}  // namespace qm
