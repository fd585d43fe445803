// How the operator's tools answer a call that they cannot make sense of.
#include <filesystem>

#include "tests/support/node_test.h"

namespace qm {
namespace {

class ToolsTest : public NodeTest {
 protected:
  ToolsTest() {
    install("qm-certificates");
    install("qm-openvpn");
    // Whatever a tool would start if it went ahead.
    for (const char* program :
         {"opkg", "curl", "nc", "iwinfo", "uptime", "logread", "pidof", "ps"}) {
      stand_in(program);
    }
  }

  /// The programs that the packages put on the PATH.
  static Strings entry_points() {
    Strings names;
    for (const auto& package : std::filesystem::directory_iterator(QM_STAGE_DIR)) {
      for (const char* directory : {"usr/bin", "usr/sbin"}) {
        const auto programs = package.path() / directory;
        if (package.path().filename() == "platform" || !std::filesystem::exists(programs)) continue;
        for (const auto& program : std::filesystem::directory_iterator(programs)) {
          names.push_back(program.path().filename().string());
        }
      }
    }
    return sorted(names);
  }
};

TEST_F(ToolsTest, AWrongCallShowsTheUsageAndDoesNothing) {
  const struct {
    Strings argv;
    const char* errors;
  } cases[] = {
      {{"opkg-qmx"},
       "Usage: opkg-qmx install PACKAGE...\n"
       "       opkg-qmx remove MODULE...\n"
       "       opkg-qmx ACTION [ARGUMENT...]"},
      {{"opkg-qmx", "install"}, "Usage: opkg-qmx install PACKAGE...\n"},
      {{"opkg-qmx", "remove"}, "Usage: opkg-qmx install PACKAGE...\n"},
      {{"qm-status", "--help"}, "Usage: qm-status\n"},
      {{"qm-update-status-dump", "now"}, "Usage: qm-update-status-dump\n"},
      {{"olsrd_check", "olsrd"}, "Usage: olsrd_check\n"},
      {{"qm-wifi", "dance"}, "Syntax:\n    qm-wifi quality [DEVICE]\n"},
      {{"qm-workarounds"}, "Syntax:\n    qm-workarounds  list\n"},
      {{"vpn_status", "dance"}, "\n*** vpn_status supports the following actions: ***\n"},
      {{"traceroute-qmx"}, "Bad parameter! IP as parameter is needed.\n"},
      {{"qm_certificates_update", "now"}, "Usage: qm_certificates_update\n"},
  };
  // The dispatcher has a test of its own. olsrd's name-service plugin starts the trigger, and the
  // parts that it runs take no arguments of the plugin's.
  Strings covered{"qm-function", "qm_nameservice_trigger"};
  for (const auto& wrong : cases) {
    clear_records();
    const auto outcome = run(wrong.argv);
    EXPECT_EQ(outcome.status, 1) << wrong.argv[0];
    EXPECT_THAT(outcome.errors, StartsWith(wrong.errors)) << wrong.argv[0];
    EXPECT_EQ(outcome.output, "") << wrong.argv[0];
    EXPECT_THAT(calls(), IsEmpty()) << wrong.argv[0];
    EXPECT_THAT(log(), IsEmpty()) << wrong.argv[0];
    covered.push_back(wrong.argv[0]);
  }
  // A new tool gets its row here.
  EXPECT_EQ(sorted_unique(covered), entry_points());
}

TEST_F(ToolsTest, TheDispatcherShowsItsUsageAndLogsTheFailure) {
  const auto outcome = call({});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors,
            "Usage: qm-function NAME [ARGUMENT...]\n"
            "       qm-function get_function_names\n"
            "ERROR [trapped]: '__main__ '\n");
}

}  // namespace
}  // namespace qm
