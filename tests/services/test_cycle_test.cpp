// Which services a cycle tests, and what it makes of the results.
#include "tests/services/services_test.h"

namespace qm {
namespace {

class CycleTest : public ServicesTest {
 protected:
  CycleTest() {
    install_module();
    set_uptime(Minutes(100));
  }

  /// Runs a cycle with a period of 60 minutes, and returns the names that it tested.
  static std::string cycle(std::string_view working, std::string_view test = "probe") {
    clear_records();
    stand_in("probe", concat({"case $1 in [", working, "]) ;; *) exit 1 ;; esac"}));
    output_of({"run_cyclic_service_tests", std::string(test), "60", "2"}, join_lines(records()));
    return replace_all(join(calls(), ""), "probe ", "");
  }

  static std::string result_of(std::string_view name) {
    return values_of(name, "status status_fail_counter status_timestamp");
  }
};

TEST_F(CycleTest, TestsWhatIsDueBestFirstUntilOnePasses) {
  const struct {
    /// "<status>@<minute of the last test>" of c, b and a, best first.
    const char* states;
    const char* working;
    const char* tested;
  } cases[] = {
      {"@ @ @", "ab", "cb"},
      {"true@41 @99 true@40", "a", "ba"},
      {"true@101 false@ n@40", "-", "cba"},
      {"false@90 true@90 false@50", "abc", ""},
      {"false@70 n@60 false@80", "-", "b"},
      {"false@70 false@70 false@80", "-", "b"},
      {"false@1 false@80 false@70", "-", "ca"},
      {"false@70 @ false@80", "b", "b"},
  };
  put_service("disabled", "priority 0, disabled 1");
  put_service("unreachable", "source olsr");
  for (const auto& test : cases) {
    const auto states = split_words(test.states);
    for (int i = 0; i < 3; ++i) {
      put_service(std::string(1, "cba"[i]), "priority " + decimal(i + 1),
                  "status " + replace_all(states[i], "@", ", status_timestamp "));
    }
    EXPECT_EQ(cycle(test.working), test.tested) << test.states;
  }
}

TEST_F(CycleTest, AWorkingServiceFailsOnlyAtTheLimit) {
  put_service("a", "priority 1", "status true, status_timestamp 1");
  for (const char* result : {"|1|100", "false|2|100", "false|3|100"}) {
    cycle("-", "strict_probe");
    EXPECT_EQ(result_of("a"), result);
  }
  set_uptime(Minutes(105));
  cycle("a");
  EXPECT_EQ(result_of("a"), "true||105");

  put_service("a", "priority 1", "status n");
  output_of({"_notify_service_failure", "a", "2"});
  EXPECT_EQ(result_of("a"), "n|1|105");
}

TEST_F(CycleTest, AnUnknownTestJudgesNobody) {
  put_service("a", "priority 1");
  EXPECT_EQ(call({"run_cyclic_service_tests", "misspelt", "60", "1"}, "a\n").status, 1);
  EXPECT_EQ(result_of("a"), "||");
}

}  // namespace
}  // namespace qm
