#include "tests/vpn/openssl_test.h"

namespace qm {
namespace {

const std::string STORE = "/etc/ssl/certs/quelmar-ca";

class CaStore : public OpensslTest {
 protected:
  // The fourth argument is the URL, and its last part names the file to serve:
  // ".../quelmar-root.crl" becomes "quelmar-root.crl". An unpublished list ends with 22, as `curl
  // --fail` does for an HTTP error.
  CaStore() { stand_in("curl", R"(cat "$HOME/${4##*/}" 2>/dev/null || exit 22)"); }

  /// Offers an empty list of that CA for download.
  static void publish_crl(std::string_view ca, std::string_view role, int days = 30) {
    // The empty database yields a list without revoked certificates. Another number of days still
    // changes its content.
    put("/tmp/ca.cnf", "[ca]\ndefault_ca=it\n[it]\ndatabase=/dev/null\n");
    shell(concat({"openssl ca -config ca.cnf -gencrl -md sha256 -crldays ", decimal(days),
                  " -cert ", ca, ".crt -keyfile ", ca, ".key -out quelmar-", role, ".crl"}));
  }

  // The hash covers the subject name and not the key, so two CAs with the same "/CN=" share it.
  static std::string hash_of(std::string_view ca) {
    return std::string(trim(shell(concat({"openssl x509 -noout -hash -in ", ca, ".crt"}))));
  }

  // The job must end with 0 and print nothing to its output even when lists are refused;
  // complaints go to the error stream.
  static Strings update() {
    const auto outcome = run({"/etc/cron.daily/qm_certificates_update"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
    return split_lines(outcome.errors);
  }
};

TEST_F(CaStore, OnlyAListThatItsCaHasSignedIsInstalled) {
  make_ca("retired", "/CN=server");
  make_ca("server", "/CN=server");
  make_ca("stranger", "/CN=stranger");
  const auto hash = hash_of("server");
  const auto files = concat({STORE, "/", hash});
  // Both certificates have the same hash. The list signed by ".0" is expected to fail and the one
  // signed by ".1" to be installed, so a matching name alone is not enough.
  put(files + ".0", read_text("/tmp/retired.crt"));
  put(files + ".1", read_text("/tmp/server.crt"));
  put("/tmp/quelmar-vpn-ugw.crl", "<html>Moved</html>");
  publish_crl("stranger", "vpn-user");
  publish_crl("retired", "client");
  publish_crl("server", "server");
  remove_file("/usr/lib/libquelmar.so");

  EXPECT_THAT(update(), ElementsAre("Failed to download CRL 'quelmar-root.crl'",
                                    "Failed to parse hash of CRL 'quelmar-vpn-ugw.crl'",
                                    concat({"Failed to find certificate belonging to CRL '",
                                            hash_of("stranger"), "'"}),
                                    concat({"CRL validation failed for '", hash, "'"})));
  EXPECT_EQ(read_text(files + ".r0"), read_text("/tmp/quelmar-server.crl"));

  // The old time stamp serves as a marker: it would change if the update wrote the unchanged list
  // again.
  set_modified(files + ".r0", WallTime());
  update();
  EXPECT_EQ(file_status(files + ".r0")->modified, WallTime()) << "the same list wears the flash";

  // 60 days in place of 30 give a different list, which has to replace the installed one and leave
  // no temporary file.
  publish_crl("server", "server", 60);
  update();
  EXPECT_EQ(read_text(files + ".r0"), read_text("/tmp/quelmar-server.crl"));
  EXPECT_FALSE(file_exists(files + ".r0_new"));
}

TEST_F(CaStore, ASilentToolDoesNotVouchForASignature) {
  make_ca("server", "/CN=server");
  const auto hash = hash_of("server");
  const auto files = concat({STORE, "/", hash});
  put(files + ".0", read_text("/tmp/server.crt"));
  // This list is properly signed, yet it must be refused below, because the tool's exit status
  // alone proves nothing.
  publish_crl("server", "server");
  // As older versions of the tool do, whatever the signature.
  stand_in("openssl", R"(case "$*" in *-CAfile*) exit 0;; esac; exec /usr/bin/openssl "$@")");

  EXPECT_THAT(update(), Contains(concat({"CRL validation failed for '", hash, "'"})));
  EXPECT_FALSE(file_exists(files + ".r0"));
}

TEST_F(CaStore, TheFirstUpdateWaitsForTheMesh) {
  const std::string job = "/usr/lib/quelmar/boot/update_certificates_after_boot";
  // One second short of the limit, the job queues itself and downloads nothing; at 300 it runs.
  set_uptime(Seconds(299));
  EXPECT_TRUE(run({job}).ok());
  EXPECT_THAT(pending_tasks(), ElementsAre(EndsWith(job)));
  EXPECT_THAT(calls(), IsEmpty());

  set_uptime(Seconds(300));
  EXPECT_TRUE(run({job}).ok());
  EXPECT_THAT(calls(), Contains(EndsWith("--fail https://ca.quelmar.example/quelmar-root.crl")));
}

TEST_F(CaStore, EveryCaIsFoundUnderBothHashes) {
  for (const char* role : {"root", "server", "client", "vpn-user", "vpn-ugw"}) {
    const auto name = concat({"quelmar-", role, "_2013.pem"});
    const auto hashes =
        split_lines(shell(concat({"openssl x509 -noout -subject_hash -subject_hash_old -in ",
                                  host_path(STORE), "/", name})));
    EXPECT_EQ(hashes.size(), 2U);
    // The links hold a bare file name, which resolves beside them wherever the root lies.
    for (const auto& hash : hashes) EXPECT_EQ(read_link(concat({STORE, "/", hash, ".0"})), name);
  }
  // The order counts: the server certificate comes first, then the root that follows it in the
  // chain.
  EXPECT_EQ(
      read_text(STORE + "/quelmar-server_bundle.pem"),
      read_text(STORE + "/quelmar-server_2013.pem") + read_text(STORE + "/quelmar-root_2013.pem"));
}

TEST_F(CaStore, TheBuildRefusesUnfitCertificates) {
  make_ca("stranger", "/CN=stranger");
  shell(
      "openssl req -new -key stranger.key -subj /CN=leaf | openssl x509 -req -key stranger.key "
      "-out leaf.crt");
  const std::pair<const char*, const char*> cases[] = {
      {"rm site/ca/client.pem", "has no ca/client.pem"},
      {"cat stranger.key >>site/ca/client.pem", "must hold one PEM certificate"},
      {"cp leaf.crt site/ca/client.pem", "is not the certificate of a CA"},
      {"cp stranger.crt site/ca/client.pem", "was not issued by the root CA"},
      {"cp site/ca/server.pem site/ca/client.pem", "has the same subject hash"}};
  for (const auto& [damage, complaint] : cases) {
    // Copying the site again overwrites what the previous case did to client.pem, so the cases do
    // not add up. The "!" turns the expected failure of the CMake script into success.
    const auto output =
        shell(concat({"cp -R " QM_SOURCE_DIR "/site .\n", damage,
                      "\n! " QM_CMAKE " -DQM_SITE_DIR=\"$PWD/site\" -P " QM_SOURCE_DIR
                      "/cmake/CaStore.cmake 2>&1"}));
    // CMake wraps long messages over several lines, so runs of white space are joined before the
    // search.
    EXPECT_THAT(join(split_words(output), " "), HasSubstr(complaint));
  }
}

}  // namespace
}  // namespace qm
