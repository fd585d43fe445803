/*
 * Looks after the key, request and certificate that a CertificateInfo locates: inspects them,
 * makes a new key with its request, installs uploads and serves downloads. Both writing functions
 * hold the directory's lock, defer signals and check a Draft before they replace a file in use, so
 * a rejected attempt leaves the old files in place. An empty fingerprint marks a file that is
 * missing or, for an upload, not of the expected type.
 */
#include "web/qm_vpn_management.h"

#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/signals.h"
#include "site.h"
#include "web/funcs.h"

namespace qm {
namespace {

constexpr std::string_view STAGING_FILE = "/tmp/key.file";

/// A file of key material on its way. Its name is fixed, so that what a power cut leaves behind
/// goes with the next attempt; the holder of the directory's lock has it to itself.
class Draft {
 public:
  explicit Draft(std::string path) : path_(std::move(path)) { remove_file(path_); }
  // A copy would remove the file while the other object still relies on it.
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;
  ~Draft() {
    // After a successful rename nothing is left at this path. An exception must not leave a
    // destructor, as that would end the program.
    succeeds([this] { remove_file(path_); });
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string fingerprint(std::string_view path, std::string_view object_type) {
  return qm_function("get_ssl_object_hash", {path, object_type});
}

KeyFile inspect(const std::string& path, std::string_view object_type) {
  const auto status = file_status(path);
  // A missing file gives a record without date or fingerprint, and no hash is asked for.
  if (!status) return {};
  return {status->modified, fingerprint(path, object_type)};
}

std::string node_id() { return qm_function("uci_get", {"qm-core.settings.qm_id", "X.XX"}); }

}  // namespace

// For the user certificate the kind "key" gives /etc/openvpn/quelmar_user/qm_aps.key.
std::string CertificateInfo::path(std::string_view kind) const {
  return concat({directory, "/", prefix, ".", kind});
}

CertificateInfo get_ssl_cert_info(CertificateType type) {
  if (type == CertificateType::mesh) {
    return {"mesh", "/etc/openvpn/quelmar_ugw", "qm_ugws", "qm-usergw", "ugw"};
  }
  return {"user", "/etc/openvpn/quelmar_user", "qm_aps", "qm-openvpn", "aps"};
}

CertificateStatus check_cert_status(const CertificateInfo& info) {
  return {inspect(info.path("csr"), "req"), inspect(info.path("key"), "rsa"),
          inspect(info.path("crt"), "x509")};
}

// Country, province, locality and unit come from the node's defaults and cannot be posted; the
// other three come from the form. Only the common name has a substitute when empty, such as
// 1.12.aps followed by the internal domain for node 1.12.
Subject get_openssl_csr_presets(const CertificateInfo& info, const Request& request) {
  const auto preset = [&info](const char* name) {
    return get_default_value(info.defaults, concat({"certificate_", name})).value_or("");
  };
  const auto posted = [&request](const char* name) {
    return std::string(trim(request.get(concat({"openssl.", name}))));
  };
  Subject subject{preset("countryName"),      preset("provinceName"),
                  preset("localityName"),     preset("organizationalUnitName"),
                  posted("organizationName"), posted("commonName"),
                  posted("EmailAddress")};
  if (subject.common_name.empty()) {
    subject.common_name = concat({node_id(), ".", info.subdomain, ".", site::INTERN_DNS_DOMAIN});
  }
  return subject;
}

bool generate_csr(const CertificateInfo& info, const Subject& subject) {
  // Locals are destroyed in reverse order, so the drafts are removed while signals are still
  // deferred and the lock is still held.
  const DirectoryLock lock(info.directory);
  const DeferredSignals deferred;
  const Draft key(info.path("key.draft"));
  const Draft request(info.path("csr.draft"));
  const bool is_made = qm_bool_function("generate_ssl_key", {key.path()}) &&
                       qm_bool_function("generate_ssl_certificate_request",
                                        {request.path(), key.path(), subject.country,
                                         subject.province, subject.locality, subject.unit,
                                         subject.organization, subject.common_name, subject.email});
  if (!is_made || !file_exists(key.path()) || !file_exists(request.path())) return false;

  // The permissions are set on the drafts, so the files already have them when they appear under
  // their final names.
  set_permissions(key.path(), OWNER_ONLY);
  set_permissions(request.path(), OWNER_ONLY);
  // The key goes last: a power cut in between leaves the old key and its certificate working.
  rename_file(request.path(), info.path("csr"));
  rename_file(key.path(), info.path("key"));
  return true;
}

bool upload_file(const CertificateInfo& info, const FormField& upload) {
  const auto name = upload.file_name.value_or("");
  // A name that contains both endings counts as a key.
  const bool is_key = contains(name, ".key");
  // The SSL tool would also read the binary form, but OpenVPN does not.
  if ((!is_key && !contains(name, ".crt")) || !contains(upload.value, "-----BEGIN ")) return false;

  const DirectoryLock lock(info.directory);
  const DeferredSignals deferred;
  const Draft staged{std::string(STAGING_FILE)};
  replace_file(staged.path(), upload.value, OWNER_ONLY);
  // The marker in the text does not show what the file holds. A certificate named .key yields no
  // rsa fingerprint and is refused before the installed key is touched.
  if (fingerprint(staged.path(), is_key ? "rsa" : "x509").empty()) return false;
  // Written anew instead of renamed, because /tmp may be another file system, and a rename cannot
  // cross that border.
  replace_file(info.path(is_key ? "key" : "crt"), upload.value, OWNER_ONLY);
  return true;
}

Response download_file(const CertificateInfo& info, std::string_view kind) {
  auto body = read_file(info.path(kind));
  if (!body) return bare_status("404 Not Found");
  // For node 1.12 the name starts with AP1.12_user_, followed by the day and the kind as
  // extension.
  const auto name =
      concat({"AP", node_id(), "_", info.name, "_", format_time(now(), "%Y-%m-%d"), ".", kind});
  return download("application/octet-stream", name, std::move(*body));
}

}  // namespace qm
