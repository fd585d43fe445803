/*
 * Checks that a listing of settings leaves out secret options, and that groups of steps run at the
 * same time while their output lands in separate files. The listing is compared line by line with
 * a configuration written beforehand. The groups and the rest wait for each other through marker
 * files, so running them one after another would never finish.
 */
#include "runtime/report_steps.h"

#include "runtime/failure.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

using ReportSteps = NodeTest;

TEST_F(ReportSteps, ListingDropsSecretsWithAllTheirLines) {
  // The value of private_key spans three lines and contains an escaped quote, so dropping only its
  // first line would leak the others. "keyring" stays although it begins with "key".
  put("/etc/config/network", R"(config interface 'vpn'
  option note 'it'\''s a.key=1'
  option private_key 'first
second'\''s
third'
  option encryption 'psk2'
  option key3 'hidden'
  list maclist 'hidden'
  option auth_secret 'hidden'
  option keyring 'shown'
)");
  EXPECT_THAT(split_lines(list_uci_without_secrets("network")),
              ElementsAre("network.vpn=interface", R"(network.vpn.note='it'\''s a.key=1')",
                          "network.vpn.encryption='psk2'", "network.vpn.keyring='shown'"));
  EXPECT_EQ(list_uci_without_secrets("missing"), "");
}

TEST_F(ReportSteps, GroupsRunBesideEachOtherAndAreAwaitedAfterAFailure) {
  // Neither group ends before the other one and the rest have begun.
  stand_in("ping", R"(cd "$IPKG_INSTROOT/tmp"; touch "$5"
    until [ -e near ] && [ -e far ] && [ -e rest ]; do :; done; [ "$5" = near ])");
  EXPECT_THROW(run_side_by_side({"/tmp/one", [] { print_ping_verdicts("ping", "near"); }},
                                {"/tmp/two", [] { print_ping_verdicts("ping", "far near"); }},
                                [] {
                                  // The touch must precede the failure: both groups loop until
                                  // this file exists. Their complete files afterwards show that
                                  // the failure did not cut them short.
                                  touch_file("/tmp/rest");
                                  fail("");
                                }),
               Failure);
  EXPECT_EQ(read_text("/tmp/one"), "ping near - OK\n");
  EXPECT_EQ(read_text("/tmp/two"), "ping far - Error\nping near - OK\n");
}

}  // namespace
}  // namespace qm
