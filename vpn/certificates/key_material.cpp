/*
 * Runs the `openssl` program to create RSA keys and certificate requests and to read facts out of
 * keys, requests and certificates. Creation collects the tool's output in memory and replaces the
 * target file only after a success, so a failed run leaves the old file in place. An inspection
 * asks one question about one file and takes what follows the "=" in the answer; the subject, end
 * date and fingerprint functions build on that. There a missing file or a missing tool gives an
 * empty result and not a failure.
 */
#include "vpn/certificates/key_material.h"

#include <iterator>

#include "runtime/digest.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr int DEFAULT_KEY_BITS = 2048;
constexpr std::string_view REQUEST_CONFIG_FILE = "/etc/ssl/qm_openssl.cnf";

/// The request configuration takes the subject from these variables.
constexpr const char* SUBJECT_VARIABLES[] = {
    "openssl_countryName",      "openssl_provinceName",
    "openssl_localityName",     "openssl_organizationalUnitName",
    "openssl_organizationName", "openssl_commonName",
    "openssl_EmailAddress"};

bool has_tool_for(std::string_view operation) {
  if (!ssl_library().empty()) return true;
  msg_info(concat({"'", operation, "': missing implementation for SSL library ('')"}));
  return false;
}

/// The tool reports its progress among its errors, so those count only when it fails.
void store_output(Command& generator, std::string_view file) {
  const auto outcome = generator.input("").capture_output().capture_errors().read_only().run();
  if (!outcome.ok()) fail(concat({"Failed to generate ", file, ": ", trim(outcome.errors)}));
  replace_file(file, outcome.output, OWNER_ONLY);
}

/// What the tool says behind the "=" when asked one question about the file.
std::optional<std::string> inspect(std::string_view operation, std::string_view type,
                                   std::string_view file, const Strings& question) {
  // The file is tested first, so a missing file gives nothing without a log line, while a missing
  // tool is logged under the caller's operation name.
  if (!file_exists(file) || !has_tool_for(operation)) return std::nullopt;
  Strings argv{"openssl", std::string(type), "-in", host_path(file), "-noout"};
  append(argv, question);
  const auto answer = query(std::move(argv));
  if (!contains(answer, "=")) return std::nullopt;
  return std::string(trim(after(answer, "="), "\n"));
}

// Turns each line of the subject into name and value with a space between: "    commonName=node1"
// becomes "commonName node1". Without an answer the list is empty.
Strings subject_components(std::string_view operation, std::string_view type,
                           std::string_view file) {
  const auto subject =
      inspect(operation, type, file, {"-subject", "-nameopt", "sep_multiline,lname"});
  Strings components;
  for (const auto& line : split_lines(subject.value_or(""))) {
    components.push_back(concat({trim_start(before(line, "=")), " ", after(line, "=")}));
  }
  return components;
}

}  // namespace

// Looks at the file system on each call. Both results are literals, so the view stays valid.
std::string_view ssl_library() { return is_executable("/usr/bin/openssl") ? "openssl" : ""; }

void generate_ssl_key(std::string_view key_file, std::optional<int> bits) {
  if (!has_tool_for("generate_ssl_key")) return;
  Command generator({"openssl", "genrsa", decimal(bits.value_or(DEFAULT_KEY_BITS))});
  store_output(generator, key_file);
}

bool generate_ssl_certificate_request(std::string_view request_file, std::string_view key_file,
                                      const Strings& subject) {
  if (!file_exists(key_file)) {
    msg_info(concat({"Failed to create certificate request due to missing key file: ", key_file}));
    return false;
  }
  // Only a missing key gives false. Without the tool the call logs and gives true, so true alone
  // does not prove that a request was written.
  if (ssl_library().empty()) {
    msg_info("Requested invalid SSL library: '' (maybe missing?)");
    return true;
  }
  // The loop over the variables takes one field for each, so a shorter list would be read past its
  // end. Fields after the seventh are checked for control characters but not passed on.
  if (subject.size() < std::size(SUBJECT_VARIABLES)) fail("The subject needs seven fields");
  // Each field fills one line of the tool's configuration.
  for (const auto& field : subject) {
    if (has_control_characters(field)) {
      refuse("A certificate subject cannot hold a line break or another control character");
    }
  }
  Command generator({"openssl", "req", "-config", host_path(REQUEST_CONFIG_FILE), "-batch",
                     "-nodes", "-new", "-key", host_path(key_file)});
  auto value = subject.begin();
  // Fields are matched by position alone: the fourth is the unit, the fifth the organisation and
  // the sixth the common name.
  for (const char* variable : SUBJECT_VARIABLES) generator.environment(variable, *value++);
  store_output(generator, request_file);
  return true;
}

std::optional<std::string> get_ssl_certificate_cn(std::string_view certificate_file) {
  for (const auto& field : subject_components("get_ssl_certificate_cn", "x509", certificate_file)) {
    // Words count from 1, and the name ends at its first space: "commonName Node One" gives
    // "Node".
    if (nth_word(field, 1) == "commonName") return std::string(nth_word(field, 2));
  }
  return std::nullopt;
}

Strings get_ssl_certificate_subject_components(std::string_view certificate_file) {
  return subject_components("get_ssl_certificate_subject_components", "x509", certificate_file);
}

Strings get_ssl_csr_subject_components(std::string_view request_file) {
  return subject_components("get_ssl_csr_subject_components", "req", request_file);
}

std::optional<std::string> get_ssl_certificate_enddate(std::string_view certificate_file) {
  return inspect("get_ssl_certificate_enddate", "x509", certificate_file, {"-enddate"});
}

std::optional<std::string> get_ssl_object_hash(std::string_view file, std::string_view type) {
  if (!is_in_list(type, "rsa req x509")) {
    msg_info(concat(
        {"Requested invalid object type hash: '", type, "' (should be one of: rsa / req / x509)"}));
    return std::nullopt;
  }
  Strings question{"-modulus"};
  // For an encrypted key the tool would wait for a pass phrase.
  if (type == "rsa") append(question, {"-passin", "pass:"});
  const auto modulus = inspect("get_ssl_object_hash", type, file, question);
  // Two files without a modulus must not seem to belong together.
  if (!modulus || !consists_of(*modulus, "0123456789ABCDEF")) return std::nullopt;
  // This is the text that `md5sum` prints for the modulus line on its standard input: digest, two
  // spaces and a dash.
  return md5_hex(*modulus + "\n") + "  -";
}

}  // namespace qm
