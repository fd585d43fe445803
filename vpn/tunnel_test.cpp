#include "vpn/tunnel_test.h"

#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "services/service_log.h"
#include "vpn/openvpn_config.h"

namespace qm {
namespace {

constexpr Seconds TEST_TIME_LIMIT{45};

/// No addresses and no routes, an early end, and a log that shows the handshake.
constexpr std::string_view TEST_OPTIONS =
    "ifconfig-noexec\n"
    "route-noexec\n"
    "inactive 15 1000000\n"
    "ping-exit 15\n"
    "verb 4\n"
    "nice 3\n"
    "resolv-retry 3\n"
    "tls-exit\n"
    "remote-cert-tls server\n";

bool uses_tcp(std::string_view config) {
  while (!config.empty()) {
    const auto line = take_line(config);
    if (starts_with(line, "remote") && contains(line, "tcp")) return true;
  }
  return false;
}

std::string with_file(std::string_view config, std::string_view option, std::string_view path) {
  return with_openvpn_option(config, option, openvpn_quote(host_path(path)));
}

std::string as_test_config(std::string config, std::string_view log_file) {
  config = with_openvpn_option(config.append(TEST_OPTIONS), "dev", "null");
  for (const char* option : {"writepid", "up", "down"}) {
    config = with_openvpn_option(config, option, "");
  }
  // A completed handshake would make the server drop the tunnel that runs under the same name.
  config = with_openvpn_option(config, "tls-verify", "/bin/false");
  config = with_file(config, "log", log_file);
  if (uses_tcp(config)) config += "connect-retry 1\nconnect-retry-max 1\n";
  // That leaves time for a second attempt, such as over IPv4 after IPv6.
  return config.append("connect-timeout 12\n");
}

std::string as_command_line(std::string_view config) {
  std::string command = "openvpn";
  while (!config.empty()) {
    const auto line = take_line(config);
    if (!line.empty() && !starts_with(line, "#")) command.append(" --").append(line);
  }
  return command;
}

/// Gives what the client says before it has opened its log.
std::string run_client(std::string_view service, std::string_view config) {
  const TemporaryPath file(concat({"/tmp/VERIFY-", service, "-"}));
  write_file(file.path(), config);
  Command client({"openvpn", "--config", host_path(file.path())});
  return client.capture_output().time_limit(TEST_TIME_LIMIT).run().output;
}

}  // namespace

bool verify_vpn_connection(std::string_view service, std::string_view key_file,
                           std::string_view certificate_file) {
  msg_debug(concat({"start vpn test of ", service}));
  std::string config;
  if (!succeeds([&] { config = get_openvpn_config(service); })) return false;

  const auto log_file = get_service_log_filename(service, {"openvpn", "verify"});
  config = as_test_config(std::move(config), log_file);
  if (!key_file.empty()) config = with_file(config, "key", key_file);
  if (!certificate_file.empty()) config = with_file(config, "cert", certificate_file);

  // An earlier pass must not vouch for a client that fails to start.
  remove_file(log_file);
  const auto early_messages = run_client(service, config);
  const auto log = read_file(log_file);
  if (log && contains(*log, "Initial packet")) return true;
  if (log) {
    msg_debug("openvpn test failed: " + as_command_line(config));
  } else {
    if (!early_messages.empty()) print_error(trim_end(early_messages));
    msg_error("openvpn test failed unexpectedly: configuration error?");
  }
  return false;
}

}  // namespace qm
