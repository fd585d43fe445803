// `qm-web <handler> [<argument>...]`: answers one CGI request. The framework has chosen the handler
// and checked the login; its adapter, funcs.lua, starts this program.
#include <unistd.h>

#include <exception>

#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/log.h"
#include "web/base.h"
#include "web/catalogue.h"
#include "web/html.h"
#include "web/qm_mig_openvpn.h"
#include "web/qm_olsr2.h"
#include "web/qm_status.h"

namespace qm {
namespace {

using Handler = Response(const Request&);

constexpr struct {
  const char* name;
  Handler* handler;
} HANDLERS[] = {
    {"status_overview", status_overview},
    {"status_network", status_network},
    {"status_neighbors", status_neighbors},
    {"status_neighbors_olsr2", status_neighbors_olsr2},
    {"status_mig_openvpn", status_mig_openvpn},
    {"status_modules", status_modules},
    {"status_issues", status_issues},
    {"status_firmware_update_info", status_firmware_update_info},
    {"action_network", action_network},
    {"action_wifi_device", action_wifi_device},
    {"action_modules", action_modules},
    {"action_settings", action_settings},
    {"action_portmapping", action_portmapping},
    {"action_report", action_report},
    {"get_report_timestamp", get_report_timestamp},
    {"action_qm_openvpn", action_qm_openvpn},
    {"action_vpn_gateways", action_vpn_gateways},
    {"action_vpn_connection_log", action_vpn_connection_log},
    {"qm_vpn_status_label", qm_vpn_status_label},
    {"qm_vpn_status_form", qm_vpn_status_form},
    {"gateway_list", gateway_list},
    {"gateway_info", gateway_info},
};

Response error_page(std::string_view status, std::string_view message) {
  return page(html_box(message, Box::error)).add_header("Status", status);
}

Response respond(std::string_view name, Strings arguments) {
  // Only the actions change anything, and only when they are given parameters.
  const auto request = starts_with(name, "action_") ? read_request(std::move(arguments))
                                                    : read_bare_request(std::move(arguments));
  if (!request) {
    return error_page("400 Bad Request", translate("The request is too large or malformed."));
  }
  if (request->foreign && !request->fields.empty()) {
    return error_page("403 Forbidden",
                      translate("This request came from another site and was refused."));
  }
  // A browser sends the operator's cookie along with another site's image, form or script, and
  // not every browser sends where they come from; only our own pages know the login's token.
  if (!request->has_session_token && !request->fields.empty()) {
    return error_page("403 Forbidden",
                      translate("This request does not carry the token of your login and was "
                                "refused. Reload the page and try again."));
  }
  for (const auto& entry : HANDLERS) {
    if (name == entry.name) return entry.handler(*request);
  }
  return bare_status("404 Not Found");
}

Response respond_or_explain(std::string_view name, Strings arguments) {
  try {
    return respond(name, std::move(arguments));
  } catch (const std::exception& error) {
    msg_error(concat({name, ": ", error.what()}));
    return error_page("500 Internal Server Error", error.what());
  }
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  if (argc < 2) {
    qm::print_error("Usage: qm-web <handler> [<argument>...]");
    return 1;
  }
  qm::take_session_token();
  qm::set_program_path(argv[0]);
  const auto response = qm::respond_or_explain(argv[1], {argv + 2, argv + argc});
  const bool is_sent = qm::write_all(STDOUT_FILENO, response.headers + "\r\n") &&
                       qm::write_all(STDOUT_FILENO, response.body);
  return is_sent ? 0 : 1;
}
