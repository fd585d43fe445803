/*
 * Answers the requests about the gateway tunnel: pages for the key and certificate, the gateways
 * and the connection log, JSON for the gateway list and single records, and fragments for the
 * tunnel's state. The handlers keep nothing between requests; they ask the node through
 * qm_function and the certificate helpers and mostly fill a View for a template. The two pages
 * with forms carry out what was posted first and gather what they show afterwards, so that the
 * page reflects the outcome, with complaints collected in a list of errors.
 */
#include "web/qm_mig_openvpn.h"

#include "network/json.h"
#include "runtime/process.h"
#include "site.h"
#include "web/catalogue.h"
#include "web/funcs.h"
#include "web/html.h"
#include "web/input.h"
#include "web/qm_crt_data.h"
#include "web/qm_vpn_management.h"
#include "web/service_forms.h"
#include "web/view.h"

namespace qm {
namespace {

constexpr std::string_view MODULE = "qm-openvpn";
constexpr std::size_t SHOWN_LOG_LINES = 30;
/// More requests at a time do not fill the list faster, and small nodes run out of memory.
constexpr const char* REQUEST_CHAINS = "3";
// A node with up to this much memory, 32 included, gets a single request chain. A size that cannot
// be parsed counts as 0 and so falls under the limit as well.
constexpr std::int64_t SINGLE_CHAIN_MEMORY_MB = 32;

std::string core_default(std::string_view key) {
  return get_default_value("qm-core", key).value_or("");
}

bool has_credentials() { return qm_bool_function("has_mig_openvpn_credentials"); }

/// The authority's own page; empty when the request did not get there. The form names the
/// authority, but the node sends nothing to any other address.
std::string submit_request(const CertificateInfo& info, const Request& request) {
  const auto url = core_default("csr_api");
  // The empty result makes the caller report a failure, just as an empty answer from the call
  // below does.
  if (request.get("submit") != url) return "";
  return qm_function("submit_csr_via_http", {url, info.path("csr"), request.get("advisor_name"),
                                             request.get("advisor_email")});
}

void install_upload(const CertificateInfo& info, const Request& request, Strings& errors) {
  const auto* upload = request.find("opensslfile");
  // A browser sends the file field with an empty name when no file was chosen, so that case is no
  // error and ends quietly.
  if (upload == nullptr || upload->file_name.value_or("").empty()) return;
  if (!upload_file(info, *upload)) {
    errors.push_back(
        translate("The uploaded file is neither a private key (.key) nor a certificate (.crt)."));
  } else if (has_credentials()) {
    // The update is handed over as a task instead of being run here, and only once
    // has_credentials() holds; after the first file of a pair it may not hold yet.
    qm_schedule_task("qm-function update_mig_connection_status");
  }
}

/// A form that was built for an older key, as the browser's history keeps it, must not replace a
/// newer one.
bool asks_for_new_key(const Request& request, const KeyFile& key) {
  // All five fields must be present, though they may be empty: on a node without a key, the
  // confirmed fingerprint is rightly empty.
  for (const char* name : {"generate", "confirm_overwrite_key_id", "openssl.organizationName",
                           "openssl.commonName", "openssl.EmailAddress"}) {
    if (!request.has(name)) return false;
  }
  // A missing key has an empty fingerprint, so a form built before there was a key matches until
  // one is made. From then on that form is turned down, and the page has to be loaded again.
  return request.get("confirm_overwrite_key_id") == key.fingerprint;
}

// The kind serves both as a value and as the name of a flag, by which the template can tell the
// rows apart. A file that does not exist still gets its row, with an empty date.
void add_file_row(View& view, const char* kind, const KeyFile& file) {
  view.add("files")
      .set("kind", kind)
      .set_flag(kind, true)
      .set("date", file.modified ? format_time(*file.modified, "%c") : "");
}

void describe_key_material(View& view, const CertificateInfo& info, const Request& request,
                           const CertificateStatus& status) {
  const bool is_certified = status.key.matches(status.certificate);
  const bool is_requested = status.key.matches(status.request);
  if (status.certificate.exists()) view.set("certificate_table", html_certificate_table(info));
  // Once the certificate matches the key, the request has done its work, and its table and row are
  // left out.
  if (status.request.exists() && !is_certified) {
    view.set("request_table", html_request_table(info));
    add_file_row(view, "csr", status.request);
  }
  add_file_row(view, "key", status.key);
  add_file_row(view, "crt", status.certificate);
  // Submitting makes sense only while the request belongs to the present key and no matching
  // certificate is there.
  if (is_requested && !is_certified) {
    view.set("csr_api", core_default("csr_api")).set("csr_form", core_default("csr_form"));
  }
  // After a new key replaces a certified one, the old certificate file is still there:
  // is_certified turns false, is_requested true and is_mismatch true. The upload part then
  // unfolds, while the generation part stays folded unless the request has
  // force_show_generatefields.
  view.set_flag("is_certified", is_certified)
      .set_flag("is_requested", is_requested)
      .set_flag("is_mismatch", status.key.exists() && status.certificate.exists() && !is_certified)
      .set_flag("is_upload_folded", is_certified && !request.has("force_show_uploadfields"))
      .set_flag("is_generation_folded",
                (is_certified || is_requested) && !request.has("force_show_generatefields"))
      .set("key_fingerprint", status.key.fingerprint);
}

void describe_subject(View& view, const Subject& subject) {
  view.set("country", subject.country)
      .set("province", subject.province)
      .set("locality", subject.locality)
      .set("unit", subject.unit)
      .set("organization", subject.organization)
      .set("common_name", subject.common_name)
      .set("email", subject.email);
}

// Exactly one of the three flags is set. An active connection outweighs a starting one, and the
// starting ones are not even asked for then.
View tunnel_state_view() {
  const bool is_active = !qm_function("get_active_mig_connections").empty();
  const bool is_starting = !is_active && !qm_function("get_starting_mig_connections").empty();
  View view;
  view.set("status", bool_to_yn(is_active))
      .set_flag("is_active", is_active)
      .set_flag("is_starting", is_starting)
      .set_flag("is_stopped", !is_active && !is_starting);
  return view;
}

// With host a and public host b the text is "a (via b)"; without a public host it is just "a", and
// a service without a host starts from an empty text.
std::string describe_connection(std::string_view service) {
  auto text = get_service_value(service, "host").value_or("");
  const auto public_host = qm_function("get_service_detail", {service, "public_host"});
  if (!public_host.empty()) text += concat({" (via ", public_host, ")"});
  return text;
}

}  // namespace

// One request may ask for several things, and they are done in the order below. An answer from the
// authority or a download ends the request at once; otherwise the page is built from the state
// that the steps have left.
Response action_qm_openvpn(const Request& request) {
  const auto info = get_ssl_cert_info(CertificateType::user);
  Strings errors;
  if (request.has("restartvpn")) {
    // Standard output carries the CGI response, so the command's own output must not get into it.
    Command({"vpn_status", "restart"}).input("").discard_output().run();
  }
  if (request.has("submit")) {
    // A control character in either field stops the submission before anything is sent.
    if (auto fault = control_character_complaint(request, {"advisor_name", "advisor_email"});
        !fault.empty()) {
      errors.push_back(std::move(fault));
    } else if (auto answer = submit_request(info, request); !answer.empty()) {
      // Under our address, a script on that page would act with the operator's session.
      return content("text/html; charset=utf-8", std::move(answer))
          .add_header("Content-Security-Policy", "sandbox");
    } else {
      // Reached both when the form named another address and when the call brought no answer, as
      // submit_request returns an empty text for each.
      errors.push_back(
          translate("Failed to send Certificate Signing Request. You may want to use a manual "
                    "approach instead. Sorry!"));
    }
  }
  if (request.has("upload")) install_upload(info, request, errors);
  // The kind becomes the file's extension in CertificateInfo::path, so nothing but these three may
  // pass.
  if (const auto kind = request.get("download"); is_in_list(kind, "csr crt key")) {
    return download_file(info, kind);
  }

  const auto subject = get_openssl_csr_presets(info, request);
  // Read after a possible upload, so that the fingerprints are those of the files now installed.
  auto status = check_cert_status(info);
  const auto subject_fault = control_character_complaint(
      request, {"openssl.organizationName", "openssl.commonName", "openssl.EmailAddress"});
  // The complaint counts only if the form really asks for a new key; other requests go on to the
  // page without it.
  if (!subject_fault.empty() && asks_for_new_key(request, status.key)) {
    errors.push_back(subject_fault);
  } else if (asks_for_new_key(request, status.key)) {
    if (generate_csr(info, subject)) {
      // The first reading describes the replaced key. Without a second one the page would carry
      // the old fingerprint, and asks_for_new_key would refuse the next form.
      status = check_cert_status(info);
    } else {
      errors.push_back(
          translate("Failed to create the key and its request. Nothing was replaced."));
    }
  }
  check_and_warn_module_state(MODULE, errors);

  View view;
  describe_key_material(view, info, request, status);
  describe_subject(view, subject);
  view.set("messages", html_display_message_list(errors, Box::error))
      .set("spinner", get_html_loading_spinner("vpn_status_spinner"));
  return page(view.render("qm_openvpn"));
}

// Adding, changing and selecting gateways come before the sorting is read and the page is
// rendered. The best gateway is sought again only when a service action has changed something.
Response action_vpn_gateways(const Request& request) {
  Strings errors;
  check_and_warn_module_state(MODULE, errors);
  errors.push_back(process_add_service_form(request).error);
  const auto actions = process_service_action_form(request, "gw");
  errors.push_back(actions.error);
  if (actions.changed) qm_function("find_and_select_best_gateway", {"true"});
  if (request.has("reset_connection_test_timestamps")) {
    qm_function("reset_all_mig_connection_test_timestamps");
  }

  const auto sorting = qm_function("get_service_sorting");
  const auto memory = parse_integer(qm_function("get_memory_size")).value_or(0);
  View view;
  view.set("messages", html_display_message_list(errors, Box::error))
      .set_flag("has_credentials", has_credentials())
      .set("sorting", sorting)
      .set_flag("by_hop", sorting == "hop")
      .set_flag("by_hand", sorting == "manual")
      .set("chains", memory <= SINGLE_CHAIN_MEMORY_MB ? "1" : REQUEST_CHAINS)
      .set("default_port", get_constant("DEFAULT_MIG_PORT"))
      .set("main_ip", qm_function("get_main_ip"))
      .set("map", site::MAP_SERVER_URL)
      .set("wiki", site::WIKI_URL)
      .set("spinner", get_html_loading_spinner("gateway_spinner"));
  return page(view.render("qm_gateways"));
}

Response action_vpn_connection_log(const Request&) {
  const auto log = get_custom_log_reversed("mig-openvpn-connections", SHOWN_LOG_LINES);
  return page(View().set("log", log).render("qm_gateway_connection_log"));
}

Response gateway_list(const Request&) {
  auto names = get_services_by_priority("gw");
  // Each name is quoted in place, so that joining needs only commas: a and b become ["a","b"].
  for (auto& name : names) name = json_quote(name);
  return json(concat({"[", join(names, ","), "]"}));
}

Response gateway_info(const Request& request) {
  // This check must come first, since front() may not be called on an empty list.
  if (request.arguments.empty()) return bare_status("404 No such service");
  // The status is a text, so that an untested gateway stays apart from one that failed.
  auto record = parse_csv_service(
      request.arguments.front(), {{"host", "string|value|host"},
                                  {"port", "number|value|port"},
                                  {"status", "string|value|status"},
                                  {"connection_state", "string|function|get_openvpn_service_state"},
                                  {"disabled", "bool|value|disabled|false"},
                                  {"distance", "number|value|distance"},
                                  {"hop_count", "number|value|hop_count|0"},
                                  {"offset", "number|value|offset|0"},
                                  {"wan_speed_download", "number|detail|download"},
                                  {"wan_speed_upload", "number|detail|upload"},
                                  {"public_ugw_server", "string|detail|public_host"},
                                  {"age", "number|function|get_mig_connection_test_age"},
                                  {"source", "string|value|source"},
                                  {"traceroute", "string|function|get_traceroute_csv"}});
  // A service without a record is answered like a missing argument, so the script sees one kind of
  // failure.
  return record ? json(std::move(*record)) : bare_status("404 No such service");
}

Response qm_vpn_status_label(const Request&) {
  return fragment(tunnel_state_view().render("vpn_status_label"));
}

Response qm_vpn_status_form(const Request&) {
  return fragment(tunnel_state_view().render("vpn_status_form"));
}

Response status_mig_openvpn(const Request&) {
  // The service names are overwritten by their descriptions and then joined for display. Whether
  // there are credentials is asked only if the list is empty; with a connection the flag is false.
  auto connections = line_split(qm_function("get_active_mig_connections"));
  for (auto& connection : connections) connection = describe_connection(connection);
  return fragment(View()
                      .set("connections", join(connections, ", "))
                      .set_flag("has_credentials", connections.empty() && has_credentials())
                      .render("status_mig_openvpn"));
}

}  // namespace qm
