/*
 * Turns the subject of a certificate or signing request into an HTML table: qm_function supplies
 * the components as lines, subject_view makes view entries of them, and the template qm_crt_data
 * renders both kinds, with an expiry date just for a certificate.
 */
#include "web/qm_crt_data.h"

#include "web/funcs.h"
#include "web/input.h"
#include "web/view.h"

namespace qm {
namespace {

View subject_view(std::string_view components) {
  View view;
  for (const auto& line : line_split(components)) {
    // The first word names the component; the rest of the line is its value.
    std::string_view rest = line;
    const auto name = take_word(rest);
    view.add("components").set("name", name).set("value", trim(rest));
  }
  return view;
}

}  // namespace

std::string html_certificate_table(const CertificateInfo& info) {
  const auto path = info.path("crt");
  return subject_view(qm_function("get_ssl_certificate_subject_components", {path}))
      .set("expiry", qm_function("get_ssl_certificate_enddate", {path}))
      .render("qm_crt_data");
}

std::string html_request_table(const CertificateInfo& info) {
  return subject_view(qm_function("get_ssl_csr_subject_components", {info.path("csr")}))
      .render("qm_crt_data");
}

}  // namespace qm
