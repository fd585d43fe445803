// Making and inspecting keys, certificate requests and certificates, with the `openssl` program.
// Other packages call these operations by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// "openssl", or empty on a node without it, where all below only logs that it cannot work.
std::string_view ssl_library();

/// Replaces the file in one step by a new RSA key that only its owner can read.
void generate_ssl_key(std::string_view key_file, std::optional<int> bits);

/// The same for a request. The subject is country, province, locality, organisational unit,
/// organisation, common name and e-mail address. False when the key is missing.
bool generate_ssl_certificate_request(std::string_view request_file, std::string_view key_file,
                                      const Strings& subject);

// An inspection yields nothing for a file that is missing or is not of its kind.

/// The first word of the common name.
std::optional<std::string> get_ssl_certificate_cn(std::string_view certificate_file);

/// "<long field name> <value>" for each field of the subject.
Strings get_ssl_certificate_subject_components(std::string_view certificate_file);
Strings get_ssl_csr_subject_components(std::string_view request_file);

/// Such as "Dec 21 23:59:59 2033 GMT".
std::optional<std::string> get_ssl_certificate_enddate(std::string_view certificate_file);

/// A fingerprint that a key ("rsa") shares with its request ("req") and its certificate ("x509").
std::optional<std::string> get_ssl_object_hash(std::string_view file, std::string_view type);

}  // namespace qm
