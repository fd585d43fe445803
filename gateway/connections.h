// The tunnels to the gateways: which ones run, and starting and ending them.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/clock.h"
#include "services/service_record.h"

namespace qm {

/// The attribute of the current gateway that tells since when another one has been the best.
constexpr std::string_view SWITCH_CANDIDATE_TIMESTAMP = "switch_candidate_timestamp";

Services get_gateways();

Services get_active_mig_connections();
Services get_starting_mig_connections();

/// Ends the tunnels to all other gateways, then starts the one to `wanted` if that is a gateway.
/// False when it is one, but its key or certificate is missing.
bool select_mig_connection(std::string_view wanted);

/// Ends every gateway tunnel.
void disable_qm_openvpn();

/// Nothing for a gateway that was never tested.
std::optional<Minutes> get_mig_connection_test_age(const ServiceRecord& gateway);

void reset_mig_connection_test_timestamp(const ServiceRecord& gateway);
void reset_all_mig_connection_test_timestamps();

}  // namespace qm
