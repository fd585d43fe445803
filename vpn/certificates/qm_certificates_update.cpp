// Downloads the revocation lists of the network's CAs, checks them and puts them into the CA store.
// It loads nothing of the node library, so that it works with any firmware version.
#include <fcntl.h>
#include <unistd.h>

#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/signals.h"
#include "site.h"

namespace qm {
namespace {

constexpr std::string_view CA_STORE_DIR = "/etc/ssl/certs/quelmar-ca";
constexpr const char* CRL_NAMES[] = {"quelmar-root.crl", "quelmar-vpn-ugw.crl",
                                     "quelmar-vpn-user.crl", "quelmar-client.crl",
                                     "quelmar-server.crl"};

[[noreturn]] void reject(std::string_view problem, std::string_view subject) {
  fail(concat({problem, " '", subject, "'"}));
}

std::string download(std::string_view name) {
  for (const auto& base_url : split_words(site::CRL_BASE_URLS)) {
    const auto url = concat({base_url, "/", name});
    const auto outcome = Command({"curl", "-q", "--silent", "--fail", url}).capture_output().run();
    const auto crl = trim_end(outcome.output, "\n");
    if (outcome.ok() && !crl.empty()) return concat({crl, "\n"});
  }
  reject("Failed to download CRL", name);
}

Outcome examine(std::string_view crl, const Strings& question) {
  auto argv = split_words("openssl crl -inform PEM -noout");
  append(argv, question);
  return Command(std::move(argv)).input(crl).capture_output().capture_errors().run();
}

std::string issuer_hash(std::string_view crl, std::string_view name) {
  std::string hash(trim(examine(crl, {"-hash"}).output));
  if (!is_alphanumeric(hash)) reject("Failed to parse hash of CRL", name);
  return hash;
}

std::string issuer_certificate(std::string_view hash) {
  for (int index = 9; index >= 0; --index) {
    auto path = concat({CA_STORE_DIR, "/", hash, ".", decimal(index)});
    if (file_exists(path)) return path;
  }
  reject("Failed to find certificate belonging to CRL", hash);
}

/// Older versions of the tool end with status 0 even when the signature is wrong.
bool is_signed_by(std::string_view crl, std::string_view certificate) {
  const auto outcome = examine(crl, {"-CAfile", host_path(certificate)});
  return outcome.ok() && has_item(split_lines(outcome.errors), "verify OK");
}

void install(std::string_view crl, const std::string& file) {
  if (read_text(file) == crl) return;
  const DeferredSignals until_renamed;
  const auto draft = file + "_new";
  try {
    write_file(draft, crl);
    if (::fsync(open_file(draft, O_RDONLY).get()) != 0) fail_with_errno("write", draft);
    rename_file(draft, file);
  } catch (const Failure&) {
    remove_file(draft);
    throw;
  }
}

void update_crl(std::string_view name) {
  if (::isatty(STDIN_FILENO) != 0) print(concat({"Starting update of CRL '", name, "'\n"}));
  const auto crl = download(name);
  const auto hash = issuer_hash(crl, name);
  if (!is_signed_by(crl, issuer_certificate(hash))) reject("CRL validation failed for", hash);
  // No two CAs of the store share a hash, so the index is always 0.
  install(crl, concat({CA_STORE_DIR, "/", hash, ".r0"}));
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  if (argc > 1) {
    qm::print_error(qm::concat({"Usage: ", qm::base_name(argv[0])}));
    return 1;
  }
  for (const char* name : qm::CRL_NAMES) {
    try {
      qm::update_crl(name);
    } catch (const std::exception& error) {
      qm::print_error(error.what());
    }
  }
}
