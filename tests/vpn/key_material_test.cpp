/*
 * Checks the operations that generate a key and a request and that read fingerprints and subjects,
 * by comparing their output with what the real openssl says about the same files. The files lie in
 * the node's /tmp, where shell() works too, so a command can name them without a directory. One
 * test follows a key, request and certificate that match; the others cover failures, which must
 * leave old files alone, and objects that have no answer to give.
 */
#include "tests/vpn/openssl_test.h"

namespace qm {
namespace {

class KeyMaterial : public OpensslTest {
 protected:
  // The organization holds a letter outside ASCII, a shell variable and what looks like another
  // name component; it must come out of the certificate unchanged.
  static Outcome request(const std::string& key, const std::string& country = "de") {
    return call({"generate_ssl_certificate_request", "/tmp/node.csr", key, country, "Region",
                 "City", "users", "Jö $HOME/CN=x", "1.42.aps.mesh.test", "jo@example.org"});
  }

  static std::string hash(const std::string& file, const std::string& type) {
    return output_of({"get_ssl_object_hash", file, type});
  }
};

TEST_F(KeyMaterial, KeyRequestAndCertificateBelongTogether) {
  // The new key must not inherit the permissions of the file it replaces.
  put("/tmp/node.key", "an older key that anyone may read");
  output_of({"generate_ssl_key", "/tmp/node.key"});
  ASSERT_TRUE(request("/tmp/node.key").ok());
  EXPECT_EQ(file_status("/tmp/node.key")->permissions, 0600U);
  EXPECT_EQ(file_status("/tmp/node.csr")->permissions, 0600U);
  EXPECT_THAT(shell("openssl req -in node.csr -noout -text"),
              AllOf(HasSubstr("2048 bit"), HasSubstr(":Fixed request phrase")));
  // Signing the request with its own key gives a certificate with the same modulus and subject.
  shell("openssl x509 -req -in node.csr -key node.key -out node.crt");

  const std::string subject =
      "countryName de\nstateOrProvinceName Region\nlocalityName City\n"
      "organizationName Jö $HOME/CN=x\norganizationalUnitName users\n"
      "commonName 1.42.aps.mesh.test\nemailAddress jo@example.org\n";
  EXPECT_EQ(output_of({"get_ssl_csr_subject_components", "/tmp/node.csr"}), subject);
  EXPECT_EQ(output_of({"get_ssl_certificate_subject_components", "/tmp/node.crt"}), subject);
  EXPECT_EQ(output_of({"get_ssl_certificate_cn", "/tmp/node.crt"}), "1.42.aps.mesh.test\n");
  EXPECT_THAT(output_of({"get_ssl_certificate_enddate", "/tmp/node.crt"}),
              testing::MatchesRegex("[A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4} GMT\n"));

  use_host_programs({"md5sum"});
  // Strips "Modulus=" and hashes the digits together with their line end, so the line end counts
  // too.
  const auto fingerprint = shell("openssl rsa -in node.key -noout -modulus | sed s/.*=// | md5sum");
  EXPECT_EQ(hash("/tmp/node.key", "rsa"), fingerprint);
  EXPECT_EQ(hash("/tmp/node.csr", "req"), fingerprint);
  EXPECT_EQ(hash("/tmp/node.crt", "x509"), fingerprint);
  output_of({"generate_ssl_key", "/tmp/node.key", "1024"});
  EXPECT_THAT(shell("openssl rsa -in node.key -noout -text"), HasSubstr("1024 bit"));
  EXPECT_NE(hash("/tmp/node.key", "rsa"), fingerprint);
}

TEST_F(KeyMaterial, AFailedGenerationKeepsTheOldFile) {
  output_of({"generate_ssl_key", "/tmp/node.key", "1024"});
  const auto key = read_text("/tmp/node.key");
  put("/tmp/node.csr", "old");

  EXPECT_THAT(call({"generate_ssl_key", "/tmp/node.key", "8"}).errors, HasSubstr("[trapped]"));
  // A country name has room for two letters, so this one is refused.
  EXPECT_THAT(request("/tmp/node.key", "too long").errors, HasSubstr("Failed to generate"));
  EXPECT_EQ(request("/tmp/missing.key").status, 1);
  EXPECT_THAT(log(), Contains(EndsWith("due to missing key file: /tmp/missing.key")));

  // Without the program both operations log and still report success, so only the log and the
  // unchanged files tell.
  remove_file("/usr/bin/openssl");
  output_of({"generate_ssl_key", "/tmp/node.key"});
  EXPECT_TRUE(request("/tmp/node.key").ok());
  EXPECT_THAT(log(), Contains(EndsWith("'generate_ssl_key': missing implementation for SSL "
                                       "library ('')")));
  EXPECT_EQ(read_text("/tmp/node.key"), key);
  EXPECT_EQ(read_text("/tmp/node.csr"), "old");
}

TEST_F(KeyMaterial, WhatHasNoModulusHasNoFingerprint) {
  put("/tmp/junk", "junk");
  // A key on a curve has no modulus, and this subject has no common name.
  make_ca("curve", "/O=NoName");
  // The operation gets no passphrase, so it cannot read this key.
  shell("openssl genrsa -aes128 -passout pass:secret -out locked.key 1024");
  for (const Strings& arguments : {Strings{"get_ssl_object_hash", "/tmp/missing", "rsa"},
                                   {"get_ssl_object_hash", "/tmp/junk", "x509"},
                                   {"get_ssl_object_hash", "/tmp/curve.crt", "x509"},
                                   {"get_ssl_object_hash", "/tmp/locked.key", "rsa"},
                                   {"get_ssl_object_hash", "/tmp/junk", "enc"},
                                   {"get_ssl_certificate_cn", "/tmp/curve.crt"},
                                   {"get_ssl_certificate_subject_components", "/tmp/junk"}}) {
    EXPECT_EQ(output_of(arguments), "") << join(arguments, " ");
  }
  // enc is a real openssl command but no object type. It alone is logged; the other cases end
  // silently with empty output.
  EXPECT_THAT(log(), ElementsAre(HasSubstr("Requested invalid object type hash: 'enc'")));
}

}  // namespace
}  // namespace qm
