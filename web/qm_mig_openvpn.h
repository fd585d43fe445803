// The pages of the gateway tunnel: certificate, gateway list, connection log and tunnel state.
#pragma once

#include "web/request.h"
#include "web/response.h"

namespace qm {

Response action_qm_openvpn(const Request& request);

/// The page comes without gateway data: its script asks `gateway_list` and `gateway_info`.
Response action_vpn_gateways(const Request& request);

Response action_vpn_connection_log(const Request& request);

Response gateway_list(const Request& request);

/// The record of the gateway that the first argument names.
Response gateway_info(const Request& request);

/// The two fragments that the certificate page keeps asking for.
Response qm_vpn_status_label(const Request& request);
Response qm_vpn_status_form(const Request& request);

/// The tunnel's row on the public status page.
Response status_mig_openvpn(const Request& request);

}  // namespace qm
