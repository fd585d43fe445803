// HTTPS requests to the network's servers, with the `curl` program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view QM_CERT_BUNDLE_PATH =
    "/etc/ssl/certs/quelmar-ca/quelmar-server_bundle.pem";

/// The body behind a URL, given with any further options, from a server that the network's own CA
/// vouches for. Fails with the status of `curl`.
std::string https_request_quelmar(const Strings& arguments);

/// Posts the request to the CA's upload form, whose server has a public certificate, and gives the
/// page that it answers with. Logs a failure.
std::optional<std::string> submit_csr_via_http(std::string_view url, std::string_view request_file,
                                               std::optional<std::string_view> advisor_name,
                                               std::optional<std::string_view> advisor_mail);

}  // namespace qm
