// The order of the services, the filters and the operator's moves.
#include "services/service_order.h"

#include "services/service_moves.h"
#include "tests/runtime/race.h"
#include "tests/services/services_test.h"

namespace qm {
namespace {

class OrderTest : public ServicesTest {
 protected:
  static std::string in_order(std::string_view names) {
    return join(
        split_lines(output_of({"sort_services_by_priority"}, replace_all(names, " ", "\n"))), " ");
  }
};

TEST_F(OrderTest, TheKeyFollowsTheSorting) {
  const struct {
    const char* attributes;
    Sorting sorting;
    const char* key;
  } cases[] = {
      {"distance 1.234, hop_count 3, offset 2", Sorting::etx, "3238"},
      {"distance 1.234, hop_count 3, offset 2", Sorting::hop, "5004"},
      {"distance 1.234, rank 2.5, offset 2", Sorting::manual, "2504"},
      {"distance 0.333333", Sorting::etx, "337.333"},
      {"distance 1, offset -5", Sorting::etx, "-3996"},
      {"priority 5, offset -2, distance 1", Sorting::etx, "3004"},
      {"priority 5, offset -2, rank 1", Sorting::manual, "3004"},
      {"offset -2", Sorting::etx, "10000004"},
      {"distance INFINITE", Sorting::etx, "10000004"},
      {"distance 1", Sorting::hop, "10000004"},
      {"hop_count 1", Sorting::hop, "10000004"},
      {"distance 1", Sorting::manual, "10000004"},
  };
  for (const auto& test : cases) {
    put_service("s", test.attributes);
    EXPECT_EQ(number_text(sort_key(standing_of(ServiceRecord("s")), test.sorting, 4)), test.key)
        << test.attributes;
  }
}

TEST_F(OrderTest, TheTieBreakComesFromTheNodeAndIsKept) {
  const std::string name = "gw_openvpn_192_168_0_246_1600_udp";
  put_service(name, "service gw, offset 0", "distance 2, hop_count 5");
  EXPECT_EQ(output_of({"get_service_priority", name}), "2004\n");
  EXPECT_EQ(values_of(name, "local_bias"), "4");
  EXPECT_EQ(output_of({"get_distance_with_offset", name, "hop"}), "5\n");
  EXPECT_EQ(output_of({"get_distance_with_offset", name, "manual"}), "");
  EXPECT_EQ(output_of({"get_service_priority", name, "odd"}), "1004\n");
  EXPECT_THAT(log(), ElementsAre(EndsWith("Unknown sorting method for services: odd")));
}

TEST_F(OrderTest, TheBiasNumberIsDrawnOnceAndCommittedWithoutHooks) {
  remove_file("/etc/config/qm-core");
  const auto number = output_of({"get_local_bias_number"});
  EXPECT_TRUE(consists_of(number, DIGITS));
  EXPECT_THAT(read_text("/etc/config/qm-core"), HasSubstr(number));
  EXPECT_EQ(output_of({"get_local_bias_number"}), number);
  EXPECT_THAT(applied(), IsEmpty());
}

TEST_F(OrderTest, SortsByValueThenByName) {
  put_service("lost", "service gw", "local_bias 0");
  put_service("far", "service gw", "distance 10, local_bias 0");
  put_service("b", "service gw", "distance 9, local_bias 1");
  put_service("a", "service gw", "distance 9, local_bias 1");
  put_service("lucky", "service gw", "distance 9, local_bias 0");
  put_service("pushed", "offset -25", "distance 20, local_bias 9");
  EXPECT_EQ(in_order("lost far b a lucky pushed"), "pushed lucky a b far lost");
}

TEST_F(OrderTest, FiltersReachableAndEnabledServices) {
  put_service("routed", "source olsr, disabled 1", "distance 0");
  put_service("fixed", "source trusted, priority 5, disabled off");
  put_service("manual", "source manual, disabled ");
  put_service("lost", "source olsr, disabled yes", "distance ");
  constexpr std::string_view names = "routed\nfixed\nmanual\nlost\n";
  EXPECT_EQ(output_of({"filter_reachable_services"}, names), "routed\nfixed\nmanual\n");
  EXPECT_EQ(output_of({"filter_enabled_services"}, names), "fixed\nmanual\n");
}

TEST_F(OrderTest, OnlyKnownSortingsAreStored) {
  put_settings("option service_sorting bogus");
  EXPECT_EQ(output_of({"get_service_sorting"}), "etx");
  EXPECT_EQ(uci_get("qm-core.settings.service_sorting"), "etx");
  EXPECT_TRUE(answer_of({"set_service_sorting", "etx"}));
  EXPECT_FALSE(answer_of({"set_service_sorting", "odd"}));
  EXPECT_THAT(log(), ElementsAre(EndsWith("coercing unknown sorting method: bogus -> etx"),
                                 EndsWith("Ignoring unknown sorting method: odd")));
  EXPECT_THAT(read_text("/etc/config/qm-core"), HasSubstr("bogus"));
  EXPECT_THAT(applied(), IsEmpty());

  EXPECT_TRUE(answer_of({"set_service_sorting", "hop"}));
  EXPECT_THAT(read_text("/etc/config/qm-core"), HasSubstr("'hop'"));
  EXPECT_THAT(applied(), ElementsAre("qm-core"));
}

TEST_F(OrderTest, MovesByDistanceChangeTheOffset) {
  put_service("near", "service gw", "distance 1.2");
  put_service("far", "service gw", "distance 3.7");
  put_service("lost", "service gw");
  put_service("other", "service dns, offset -20", "distance 1");
  for (const char* name : {"near", "far", "far", "lost"}) {
    output_of({"move_service_top", name, "gw"});
  }
  EXPECT_EQ(values_of("far", "offset"), "-3");
  EXPECT_EQ(values_of("near", "offset") + values_of("lost", "offset"), "");
  EXPECT_THAT(log(), ElementsAre(EndsWith("Failed to move unreachable service ('lost') to top")));

  output_of({"move_service_up", "far", "gw"});
  output_of({"move_service_down", "near"});
  output_of({"move_service_up", "deleted"});
  put(flash_file("empty"), "\n");
  output_of({"move_service_up", "empty"});
  EXPECT_EQ(values_of("far", "offset"), "-4");
  EXPECT_EQ(values_of("near", "offset"), "1");
  EXPECT_FALSE(file_exists(flash_file("deleted")));
  EXPECT_EQ(read_text(flash_file("empty")), "\n");

  // In binary fractions this difference is a little less than 1, which would end in a tie.
  EXPECT_EQ(offset_step_to_top(2.3, 1.3), -2);
}

TEST_F(OrderTest, ManualMovesRenumberAllServices) {
  put_settings("option service_sorting manual");
  put_service("a", "service gw, rank 1", "local_bias 9");
  put_service("dns", "service dns, rank 2");
  put_service("b", "service gw, rank 4");
  put_service("new", "service gw");
  const struct {
    Strings move;
    const char* ranks;
  } steps[] = {
      {{"move_service_up", "a", "gw"}, "1 2 4 "},    {{"move_service_down", "new", "gw"}, "1 2 4 "},
      {{"move_service_up", "dns", "gw"}, "1 2 4 "},  {{"move_service_down", "a", "gw"}, "3 1 2 4"},
      {{"move_service_up", "new", "gw"}, "4 1 2 3"}, {{"move_service_top", "a", "gw"}, "2 1 3 4"},
      {{"move_service_top", "new"}, "3 2 4 1"},
  };
  for (const auto& step : steps) {
    output_of(step.move);
    Strings ranks;
    for (const char* name : {"a", "dns", "b", "new"}) ranks.push_back(values_of(name, "rank"));
    EXPECT_EQ(join(ranks, " "), step.ranks) << join(step.move, " ");
  }
}

TEST_F(OrderTest, MovesAtOnceLeaveEveryRankOnce) {
  put_settings("option service_sorting manual");
  constexpr int count = 18;
  for (int rank = 1; rank <= count; ++rank) {
    put_service(format("s%02d", rank), format("service gw, rank %d", rank));
  }
  EXPECT_EQ(race(count,
                 [](int number) {
                   const auto move = number % 3 == 0 ? "move_service_top" : "move_service_up";
                   return call({move, format("s%02d", number + 1), "gw"}).status == 0;
                 }),
            count);
  Strings ranks;
  for (const auto& name : records()) ranks.push_back(values_of(name, "rank"));
  EXPECT_EQ(join(sorted_numerically(ranks), " "), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18");
}

}  // namespace
}  // namespace qm
