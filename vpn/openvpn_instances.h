// The OpenVPN clients that are made from service records. The platform starts and stops them when
// the package `openvpn` is applied.
#pragma once

#include <string>
#include <string_view>

#include "runtime/export.h"

namespace qm {

constexpr std::string_view OPENVPN_CONFIG_BASEDIR = "/var/etc/openvpn";

enum class InstanceState { none, connecting, active };

/// Writes the service's configuration to the file, which is then removed with the service.
void update_vpn_config(std::string_view service, std::string_view file);

/// Creates and applies the instance. False, with nothing changed, without key or certificate.
QM_EXPORT bool enable_openvpn_service(std::string_view service);

/// Removes the instance, if there is one. Where the record has lost track of its section, the
/// removal is only staged, for the caller's next `apply_changes`.
QM_EXPORT void disable_openvpn_service(std::string_view service);

/// Derived from the live processes. Any number of calls costs one reading of the configuration.
QM_EXPORT InstanceState get_openvpn_service_state(std::string_view service);

/// The first step of an instance's up and down script; the event is in the environment. A lost
/// connection removes the instance and has every such service of its host tested again.
QM_EXPORT void log_openvpn_events_and_disconnect_if_requested(std::string_view log_name);

/// Removes the instances of an earlier boot, and those whose process has given up.
QM_EXPORT void cleanup_stale_openvpn_services();

}  // namespace qm
