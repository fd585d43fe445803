/*
 * Makes the certificate functions available by name through the registry: key and request
 * handling, HTTPS transfers, and a program that refreshes the revocation lists after a boot. The
 * functions come from the included modules; only the boot program has its logic here.
 */
#include "vpn/certificates/operations.h"

#include "runtime/process.h"
#include "runtime/task_queue.h"
#include "vpn/certificates/https_requests.h"
#include "vpn/certificates/key_material.h"

namespace qm {
namespace {

/// How long the connections through the mesh may take to come up after a boot.
constexpr Minutes MESH_SETTLING_TIME{5};

void update_certificates_after_boot() {
  // At an uptime of four minutes the program only queues itself again; from five on it runs the
  // update and does not return to the queue.
  if (get_uptime_minutes() < MESH_SETTLING_TIME) {
    schedule_this_program();
  } else {
    Command({"/usr/sbin/qm_certificates_update"}).check();
  }
}

void register_key_material(Registry& registry) {
  // The value is fixed at registration, unlike a call of `ssl_library`, which looks again each
  // time.
  registry.add_constant("SSL_LIBRARY", ssl_library());
  registry.add("generate_ssl_key", generate_ssl_key);
  registry.add("generate_ssl_certificate_request", generate_ssl_certificate_request);
  registry.add("get_ssl_certificate_cn", get_ssl_certificate_cn);
  registry.add("get_ssl_certificate_subject_components", get_ssl_certificate_subject_components);
  registry.add("get_ssl_csr_subject_components", get_ssl_csr_subject_components);
  registry.add("get_ssl_certificate_enddate", get_ssl_certificate_enddate);
  registry.add("get_ssl_object_hash", get_ssl_object_hash);
}

void register_https_requests(Registry& registry) {
  registry.add_constant("QM_CERT_BUNDLE_PATH", QM_CERT_BUNDLE_PATH);
  registry.add("https_request_quelmar", https_request_quelmar, verbatim);
  registry.add("submit_csr_via_http", submit_csr_via_http, verbatim | or_false);
}

}  // namespace

void register_certificates(Registry& registry) {
  register_key_material(registry);
  register_https_requests(registry);
  registry.add_program("update_certificates_after_boot", update_certificates_after_boot);
}

}  // namespace qm
