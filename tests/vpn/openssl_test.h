// The fixture of the tests that need the package qm-certificates and the real `openssl`.
#pragma once

#include <unistd.h>

#include "tests/support/node_test.h"

namespace qm {

class OpensslTest : public NodeTest {
 protected:
  OpensslTest() {
    install("qm-certificates");
    EXPECT_EQ(::symlink("/usr/bin/openssl", host_path("/usr/bin/openssl").c_str()), 0);
    set_environment("HOME", host_path("/tmp"));
  }

  /// The output of shell text that must succeed. It runs in the node's /tmp.
  static std::string shell(std::string_view text) {
    const auto outcome = run({"sh", "-ec", concat({"cd \"$HOME\"\n", text})});
    EXPECT_TRUE(outcome.ok()) << text << "\n" << outcome.errors;
    return outcome.output;
  }

  /// Makes /tmp/<name>.key and a self-signed /tmp/<name>.crt, with a kind of key that is quick.
  static void make_ca(const std::string& name, std::string_view subject) {
    shell(concat({"openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -keyout ",
                  name, ".key -out ", name, ".crt -subj ", subject}));
  }
};

}  // namespace qm
