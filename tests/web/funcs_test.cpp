#include "web/funcs.h"
#include "tests/web/page_test.h"

namespace qm {
namespace {

using Bridge = PageTest;

TEST_F(Bridge, PassesEachArgumentWholeAndReadsOnlyTheOutput) {
  // Frames each argument, so that one that was split, joined or interpreted shows.
  replace("show", R"(shift; printf '[%s]' "$@"; printf '\n\n \t\r\v\f'; echo noise >&2)");
  EXPECT_EQ(qm_function("show", {"a b", "'q' \"q\"; $HOME `id` *", "one\ntwo", ""}),
            "[a b]['q' \"q\"; $HOME `id` *][one\ntwo][]");

  replace("blank", R"(printf ' \n\t\n')");
  EXPECT_EQ(qm_function("blank"), "");
  // A text call does not look at the status, and a truth call not at the output.
  replace("refuse", "echo 0; exit 1");
  EXPECT_EQ(qm_function("refuse"), "0");
  EXPECT_FALSE(qm_bool_function("refuse"));
  EXPECT_EQ(qm_function("no_such_operation"), "");
  EXPECT_FALSE(qm_bool_function("no_such_operation"));
}

}  // namespace
}  // namespace qm
