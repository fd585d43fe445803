// The node's key material: what there is of it, and how it is made, uploaded and downloaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "web/request.h"
#include "web/response.h"

namespace qm {

/// A gateway's user, or a gateway of the mesh itself.
enum class CertificateType { user, mesh };

struct CertificateInfo {
  const char* name;
  const char* directory;
  const char* prefix;
  /// The package whose defaults hold the subject's presets.
  const char* defaults;
  /// What stands between the node id and the mesh's domain in the common name.
  const char* subdomain;

  /// `kind` is "key", "csr" or "crt".
  std::string path(std::string_view kind) const;
};

CertificateInfo get_ssl_cert_info(CertificateType type);

struct KeyFile {
  /// Nothing for a missing file.
  std::optional<WallTime> modified;
  std::string fingerprint;

  bool exists() const { return modified.has_value(); }
  bool matches(const KeyFile& other) const {
    return !fingerprint.empty() && fingerprint == other.fingerprint;
  }
};

struct CertificateStatus {
  KeyFile request;
  KeyFile key;
  KeyFile certificate;
};

CertificateStatus check_cert_status(const CertificateInfo& info);

struct Subject {
  std::string country;
  std::string province;
  std::string locality;
  std::string unit;
  std::string organization;
  std::string common_name;
  std::string email;
};

/// The firmware's presets, with what the operator has posted.
Subject get_openssl_csr_presets(const CertificateInfo& info, const Request& request);

/// Makes a new key and its request. Tells whether it did; if not, the old files are untouched.
bool generate_csr(const CertificateInfo& info, const Subject& subject);

/// Installs the upload as key or certificate, as its name says. Refuses one that is no such thing.
bool upload_file(const CertificateInfo& info, const FormField& upload);

Response download_file(const CertificateInfo& info, std::string_view kind);

}  // namespace qm
