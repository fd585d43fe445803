/*
 * Drives the certificate page through the steps a user takes: generate a key and a request, have
 * the request signed, upload the certificate and submit the request. The page works on files in
 * one directory, and openssl really runs, so keys and certificates are genuine. The helper
 * generate() creates what self_signed() and fingerprint() read, so it has to run first. The other
 * tests check that a mishap leaves these files alone and that a request goes only to the
 * configured address.
 */
#include "tests/web/page_test.h"

namespace qm {
namespace {

using ::testing::AllOf;

constexpr const char* DIRECTORY = "/etc/openvpn/quelmar_user";
constexpr const char* KEY = "/etc/openvpn/quelmar_user/qm_aps.key";
constexpr const char* REQUEST = "/etc/openvpn/quelmar_user/qm_aps.csr";
constexpr const char* CERTIFICATE = "/etc/openvpn/quelmar_user/qm_aps.crt";

class CertificatePage : public PageTest {
 protected:
  CertificatePage() {
    install("qm-certificates");
    install("qm-openvpn");
    // Hands every argument unchanged to the host's program.
    put_script("/usr/bin/openssl", "exec /usr/bin/openssl \"$@\"");
  }

  // The blank common name makes the page fall back to its own default. An existing key is replaced
  // only if confirmed holds its fingerprint.
  static std::string generate(const std::string& confirmed, const std::string& name = "A <b>") {
    return post({"action_qm_openvpn"}, {{"generate", "true", {}},
                                        {"confirm_overwrite_key_id", confirmed, {}},
                                        {"openssl.commonName", " ", {}},
                                        {"openssl.organizationName", name, {}},
                                        {"openssl.EmailAddress", "a@b.example", {}}});
  }

  // The third member of a field is the name of the uploaded file, whose ending takes part in the
  // check.
  static std::string upload(const std::string& name, const std::string& content) {
    return post({"action_qm_openvpn"}, {{"upload", "true", {}}, {"opensslfile", content, name}});
  }

  // Signs the present request with its own key and returns the certificate without storing it.
  static std::string self_signed() {
    return query({"openssl", "x509", "-req", "-in", host_path(REQUEST), "-key", host_path(KEY)});
  }

  // Trimmed because the operation ends its output with a line end, while the form field holds the
  // bare value.
  static std::string fingerprint() {
    return std::string(trim(output_of({"get_ssl_object_hash", KEY, "rsa"})));
  }
};

TEST_F(CertificatePage, LeadsFromNothingToACertificate) {
  // Without a key there is nothing to confirm, so the field is empty, and an empty confirmation is
  // enough for the first key.
  EXPECT_THAT(get({"action_qm_openvpn"}), AllOf(HasSubstr("confirm_overwrite_key_id\" value=\"\""),
                                                HasSubstr("value=\"X.XX.aps.mesh.test\"")));
  EXPECT_THAT(get({"action_qm_openvpn"}, "download=key"), HasSubstr("Status: 404"));

  EXPECT_THAT(generate(""),
              AllOf(HasSubstr("<td>organizationName</td><td>A &lt;b&gt;</td>"),
                    HasSubstr("<td>X.XX.aps.mesh.test</td>"), HasSubstr("Submit certificate"),
                    HasSubstr("opensslfile"), HasSubstr("force_show_generatefields")));

  const auto certificate = self_signed();
  EXPECT_THAT(upload("AP_user.crt", certificate),
              AllOf(HasSubstr("Expiry date"), HasSubstr("vpn_status_label"),
                    HasSubstr("force_show_uploadfields"), Not(HasSubstr("download=csr"))));
  EXPECT_THAT(pending_tasks(), ElementsAre("qm-function update_mig_connection_status"));
  // The modes hold for all three files, whether they were generated or uploaded.
  for (const char* path : {KEY, REQUEST, CERTIFICATE}) {
    EXPECT_EQ(file_status(path).value().permissions, 0600U) << path;
  }
  EXPECT_THAT(
      get({"action_qm_openvpn"}, "download=crt"),
      AllOf(::testing::ContainsRegex("filename=\"APX.XX_user_[0-9]{4}-[0-9]{2}-[0-9]{2}[.]crt"),
            EndsWith(".crt\"\r\n\r\n" + certificate)));

  // The right fingerprint lets the page replace the key. The certificate uploaded before no longer
  // belongs to it, so the page asks for another.
  EXPECT_THAT(generate(fingerprint()),
              AllOf(HasSubstr("Please replace Certificate!"), Not(HasSubstr("vpn_status_label"))));
}

TEST_F(CertificatePage, KeepsTheKeyThroughEveryMishap) {
  generate("");
  const auto key = read_text(KEY);
  const auto request = read_text(REQUEST);
  // The list of files is compared as well, so that a leftover temporary file would be noticed.
  const auto files = find_files(DIRECTORY);

  // A wrong confirmation is no error: the page appears without a failure message, and the key
  // stays.
  EXPECT_THAT(generate("an older key"), Not(HasSubstr("Failed")));
  // The confirmation is right but the organization is empty, so the generation fails. The old key
  // and request must both remain, as they belong together.
  EXPECT_THAT(generate(fingerprint(), ""), HasSubstr("Nothing was replaced"));
  // Each field of the subject fills a line of the tool's configuration.
  EXPECT_THAT(generate(fingerprint(), "A\nemailAddress = x"), HasSubstr("holds a line break"));
  // Called without the page, the operation must refuse control characters by itself.
  const auto direct = call({"generate_ssl_certificate_request", REQUEST, KEY, "DE", "p", "l", "u",
                            "A\x1b]0;x\x07", "cn", "e"});
  EXPECT_EQ(direct.status, 1);
  EXPECT_THAT(direct.errors, HasSubstr("cannot hold a line break"));
  // The cases are a certificate named as a key, a key cut off after 500 characters, a key named as
  // a certificate, and a key whose file name has neither ending.
  for (const auto& [name, content] : {std::pair{"wrong.key", self_signed()},
                                      {"cut.key", key.substr(0, 500)},
                                      {"wrong.crt", key},
                                      {"notes.txt", key}}) {
    EXPECT_THAT(upload(name, content), HasSubstr("neither a private key")) << name;
    // The uploaded content must not stay behind in /tmp after a refusal.
    EXPECT_FALSE(file_exists("/tmp/key.file"));
  }
  EXPECT_THAT(find_files(DIRECTORY), files);
  EXPECT_EQ(read_text(KEY), key);
  EXPECT_EQ(read_text(REQUEST), request);
}

TEST_F(CertificatePage, SubmitsOnlyToTheNetworksAuthority) {
  // The only address the page accepts is the node's own default, so the form cannot choose
  // another.
  const auto url = output_of({"get_qm_core_default", "csr_api"});
  answer("submit_csr_via_http", "<p>Thanks");
  EXPECT_THAT(post({"action_qm_openvpn"}, {{"submit", "https://evil.example", {}}}),
              HasSubstr("Failed to send"));
  // The authority's answer is passed on as it is, and the sandbox policy keeps the browser from
  // running scripts in it.
  EXPECT_THAT(post({"action_qm_openvpn"}, {{"submit", url, {}}, {"advisor_name", "a 'b'; $c", {}}}),
              EndsWith("Content-Security-Policy: sandbox\r\n\r\n<p>Thanks"));
  // One call in all, so the first address never reached the operation. The quotes and the dollar
  // sign arrive unchanged, and the bar at the end precedes the empty e-mail address.
  EXPECT_THAT(calls_of("submit_csr_via_http"),
              ElementsAre(concat({url, "|", REQUEST, "|a 'b'; $c|"})));

  EXPECT_THAT(post({"action_qm_openvpn"}, {{"submit", url, {}}, {"advisor_email", "a@b\r\n", {}}}),
              HasSubstr("holds a line break"));
  // Still the one call from before: the bad address was refused before anything was sent.
  EXPECT_EQ(calls_of("submit_csr_via_http").size(), 1U);

  // A failure of the sending itself gives the same message as a refused address.
  replace("submit_csr_via_http", "false");
  EXPECT_THAT(post({"action_qm_openvpn"}, {{"submit", url, {}}}), HasSubstr("Failed to send"));
}

}  // namespace
}  // namespace qm
