#include "vpn/certificates/https_requests.h"

#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {
namespace {

Strings curl_with(const Strings& options) {
  auto argv = split_words("curl -sS --fail -q --silent --location --max-time 30 --retry 2");
  append(argv, options);
  return argv;
}

/// Without the quotes, "," and ";" in the path would begin further files or settings.
std::string file_field(std::string_view name, std::string_view file) {
  const auto escaped = replace_all(replace_all(host_path(file), "\\", "\\\\"), "\"", "\\\"");
  return concat({name, "=@\"", escaped, "\""});
}

}  // namespace

std::string https_request_quelmar(const Strings& arguments) {
  // Besides the bundle, curl trusts the public store's directory unless it is given another.
  auto argv = curl_with({"--capath", "/dev/null", "--cacert", host_path(QM_CERT_BUNDLE_PATH)});
  append(argv, arguments);
  // Before a retry curl empties a file, but it cannot take back what it has sent into a pipe.
  const TemporaryPath body("/tmp/qm-download.");
  append(argv, {"--output", host_path(body.path())});
  const auto further_output = Command(std::move(argv)).capture_output().check().output;
  return read_text(body.path()) + further_output;
}

std::optional<std::string> submit_csr_via_http(std::string_view url, std::string_view request_file,
                                               std::optional<std::string_view> advisor_name,
                                               std::optional<std::string_view> advisor_mail) {
  // In a plain form field, a leading "@" or "<" would send a file of the node.
  auto argv =
      curl_with({"--form", file_field("file", request_file), "--form-string",
                 concat({"opt_name=", advisor_name.value_or("")}), "--form-string",
                 concat({"opt_mail=", advisor_mail.value_or("")}), "--url", std::string(url)});
  auto outcome = Command(std::move(argv)).capture_output().run();
  if (outcome.ok()) return std::move(outcome.output);
  msg_error(
      concat({"Failed to submit CSR to '", url, "' via curl (", decimal(outcome.status), ")"}));
  return std::nullopt;
}

}  // namespace qm
