// The gateway client's fixed names and its defaults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

constexpr std::string_view GATEWAY_MODULE = "qm-openvpn";
constexpr std::string_view GATEWAY_SERVICE_TYPE = "gw";

constexpr std::string_view MIG_OPENVPN_DIR = "/etc/openvpn/quelmar_user";
constexpr std::string_view MIG_OPENVPN_CONFIG_TEMPLATE_FILE =
    "/usr/share/quelmar/openvpn-mig.template";
constexpr std::string_view QM_OPENVPN_DEFAULTS_FILE = "/usr/share/quelmar/openvpn.defaults";
constexpr std::string_view DEFAULT_MIG_PORT = "1600";

/// Packets with this type of service never use the tunnel.
constexpr std::string_view TOS_NON_TUNNEL = "8";

std::string get_qm_openvpn_default(std::string_view key);

/// Fails when the default is not a whole number.
std::int64_t get_qm_openvpn_number(std::string_view key);

}  // namespace qm
