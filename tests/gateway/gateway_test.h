// A node with the gateway module, and gateways in any state.
#pragma once

#include <filesystem>

#include "runtime/dict_file.h"
#include "tests/support/node_test.h"

namespace qm {

class GatewayTest : public NodeTest {
 protected:
  GatewayTest() {
    install("qm-certificates");
    install("qm-openvpn");
    put("/etc/config/qm-core",
        "config settings 'settings'\n option service_sorting 'etx'\n"
        " option local_bias_number '1234567'\n"
        "config modules 'modules'\n list enabled 'qm-openvpn'\n");
    put("/etc/config/openvpn", "");
    put("/etc/openvpn/quelmar_user/qm_aps.key", "key");
    put("/etc/openvpn/quelmar_user/qm_aps.crt", "certificate");
    make_directories("/proc/77");
    std::filesystem::create_symlink("/usr/sbin/openvpn", host_path("/proc/77/exe"));
  }

  /// The gateway `name`, at the host of the same name, with its volatile attributes.
  static void add_gateway(const std::string& name, std::string_view state,
                          std::string_view settings = "") {
    put("/etc/qm-services.d/" + name,
        concat({"host ", name, "\nport 1600\nprotocol udp\nservice gw\n", settings}));
    put("/tmp/qm-services-volatile.d/" + name, concat({"local_bias 0\n", state}));
  }

  /// Gives it an instance with a live process, and if `established` with a tunnel.
  static void connect(const std::string& name, bool established = true) {
    output_of({"enable_openvpn_service", name});
    put("/var/run/" + name + ".pid", "77\n");
    if (established) {
      put("/var/run/up", "77\n");
      output_of({"set_service_value", name, "openvpn_established_indicator_file", "/var/run/up"});
    }
    clear_records();
  }

  static std::string state_of(const std::string& name, std::string_view attribute) {
    return get_file_dict_value("/tmp/qm-services-volatile.d/" + name, attribute);
  }

  /// The gateways that have an instance.
  static Strings instances() {
    Strings names;
    for (const auto& section : uci_sections("openvpn")) names.push_back(section.name);
    return names;
  }
};

}  // namespace qm
