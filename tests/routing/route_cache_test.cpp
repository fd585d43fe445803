/*
 * Runs the route commands against fake daemons with canned answers and compares what they print,
 * cache and log. fill_cache writes the cache file while a short-lived daemon serves ROUTES, so
 * later lookups draw on that file and not on a daemon. A test that expects a distance or a route
 * count from olsrd has to call it, or update the cache itself, beforehand. Links, interfaces and
 * olsrd2's routes are asked for live, so those tests keep their daemon in scope.
 */
#include "routing/route_cache.h"

#include <sys/socket.h>
#include <unistd.h>

#include "routing/daemon_client.h"
#include "routing/txtinfo.h"
#include "tests/support/fake_daemon.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

constexpr const char* ROUTES =
    "HTTP/1.0 200 OK\n\nTable: Routes\nDestination\tGateway IP\tMetric\tETX\tInterface\n"
    "192.168.1.5/32\t192.168.1.5\t1\t1.250\twlan0\t\n"
    "192.168.0.0/16\t192.168.1.5\t2\t2.500\twlan0-1\t\n"
    "192.168.1.50/32\t192.168.1.50\t1\t9.000\teth1\t\n"
    "192.168.1.5/32\t192.168.1.5\t7\t7.000\twlan0\t\n"
    "a stray line\n\n";

class RouteCacheTest : public NodeTest {
 protected:
  RouteCacheTest() { enter_private_network(); }

  static void fill_cache() {
    // The daemon lives only until this function returns, so whatever a test looks up afterwards
    // comes from the file.
    const FakeDaemon olsrd(OLSRD_PORT, {{"rou", ROUTES}});
    output_of({"update_olsr_route_cache"});
  }
};

TEST(TxtinfoRows, DropTitlesAndOnlyTheFirstColumnTitles) {
  // Only the first line after the opening "Table:" lines is dropped as column titles. Those of a
  // second table stay, as "more titles" shows, text without any table yields no rows, and a last
  // row without a line break gets one.
  const std::pair<const char*, const char*> cases[] = {
      {"Table: A\ntitles\n1\n2\n\n", "1\n2\n"},
      {"Table: A\ntitles\n\n", ""},
      {"no table\n1\n", ""},
      {"Table: A\nTable: B\ntitles\n1", "1\n"},
      {"Table: A\ntitles\n1\n\nTable: B\nmore titles\n2\n", "1\nmore titles\n2\n"},
  };
  for (const auto& [answer, rows] : cases) EXPECT_EQ(txtinfo_rows(answer), rows) << answer;
}

TEST_F(RouteCacheTest, ConfigurationAndAllTablesPassAsTheyCome) {
  // This answer holds an empty line and a "Table:" line, which the row filter would cut, so an
  // equal output shows that the filter is not applied.
  const FakeDaemon olsrd(OLSRD_PORT, {{"con", "a\n\nTable: b"}, {"all", ROUTES}});
  EXPECT_EQ(output_of({"request_olsrd_txtinfo", "con"}), "a\n\nTable: b");
  EXPECT_EQ(output_of({"request_olsrd_txtinfo", "all"}), ROUTES);
  EXPECT_EQ(output_of({"request_olsrd_txtinfo", "top"}), "");
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(RouteCacheTest, AMissingDaemonEmptiesTheCacheAndIsAnErrorOnlyAfterTheBoot) {
  fill_cache();
  // One second below the limit of 180: the cache is emptied all the same, but nothing is logged.
  set_uptime(Seconds(179));
  output_of({"update_olsr_route_cache"});
  EXPECT_EQ(read_file(OLSR_ROUTE_CACHE_FILE), "");
  EXPECT_THAT(log(), IsEmpty());

  set_uptime(Seconds(180));
  EXPECT_EQ(output_of({"request_olsrd_txtinfo", "lin"}), "");
  EXPECT_THAT(log(),
              ElementsAre(EndsWith("[ERROR] request_olsrd_txtinfo: olsrd is not responding")));
}

TEST_F(RouteCacheTest, TheTimeLimitCoversAnAnswerThatNeverEnds) {
  // One byte every 10 ms keeps each single read short, so only a limit on the whole answer can end
  // it. MSG_NOSIGNAL turns the closed connection into a failed send, which ends the loop, instead
  // of a signal that would kill the test.
  const FakeDaemon olsrd2(OLSRD2_PORT, [](const std::string&, int client) {
    while (::send(client, "x", 1, MSG_NOSIGNAL) == 1) ::usleep(10'000);
  });
  const auto answer = ask_olsrd2("nhdpinfo link");
  EXPECT_FALSE(answer.complete);
  EXPECT_THAT(answer.text, StartsWith("x"));
}

TEST_F(RouteCacheTest, LookupsReadTheCacheAndYieldNothingWithoutOne) {
  use_host_programs({"ip"});
  const std::pair<Strings, const char*> cases[] = {
      {{"get_hop_count_and_etx", "192.168.1.5"}, "1 1.250\n"},
      {{"get_hop_count_and_etx", "192.168.0.0/16"}, "2 2.500\n"},
      {{"get_hop_count_and_etx", "127.0.0.1"}, "0 0\n"},
      {{"get_hop_count_and_etx", "192.168.1.6"}, ""},
      {{"get_hop_count_and_etx", "fd00::7"}, ""},
      {{"get_olsr_route_count_by_neighbour", "192.168.1.5"}, "3\n"},
      {{"get_olsr_route_count_by_neighbour", "192.168.1"}, "0\n"},
      {{"get_olsr_route_count_by_device", "wlan0"}, "2\n"},
      {{"get_olsr_route_count_by_device", "wlan.|eth"}, "2\n"},
  };
  // Without a cache file even the node's own address yields nothing, not "0 0".
  for (const auto& lookup : cases) EXPECT_EQ(output_of(lookup.first), "");
  fill_cache();
  // A host route loses its "/32" in the cache, so that a lookup by plain address finds it. Other
  // prefixes keep their length.
  EXPECT_THAT(read_text(OLSR_ROUTE_CACHE_FILE),
              StartsWith("192.168.1.5\t192.168.1.5\t1\t1.250\twlan0\t\n192.168.0.0/16\t"));
  EXPECT_EQ(read_lines(OLSR_ROUTE_CACHE_FILE).size(), 4U);
  for (const auto& [lookup, output] : cases) EXPECT_EQ(output_of(lookup), output) << lookup[1];
}

TEST_F(RouteCacheTest, ManyHostsCostOneProcessAndNoneOfThemDisturbsAnother) {
  fill_cache();
  use_host_programs({"ip"});
  // With this address on lo, fd01::7 lies in a connected network without being the node's own, and
  // must still have no distance. Without nodad the address could remain tentative for a while.
  Command({"ip", "address", "add", "fd01::1/64", "dev", "lo", "nodad"}).check();
  // Records the call and hands it on to the real program, so the calls can be counted while the
  // answers stay real.
  stand_in("ip", R"(exec /usr/bin/ip "$@")");
  const std::pair<const char*, const char*> cases[] = {
      {"-h", ""},           {"999.1.1.1", ""},    {"cafe", ""},
      {"10.0.0.1", ""},     {"fd01::7", ""},      {"127.0.0.1\nlink set lo down", ""},
      {"127.0.0.9", "0 0"}, {"0:0::0001", "0 0"}, {"192.168.1.50", "1 9.000"},
  };
  Strings hosts;
  for (const auto& lookup : cases) hosts.emplace_back(lookup.first);
  const auto distances = look_up_distances(hosts);
  // Results are matched to hosts by position, so the loop below must not run on a shorter list.
  ASSERT_EQ(distances.size(), hosts.size());
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    EXPECT_EQ(distances[i] ? to_text(*distances[i]) : "", cases[i].second) << hosts[i];
  }
  EXPECT_EQ(calls().size(), 1U);
}

TEST_F(RouteCacheTest, Olsrd2KnowsTheDistanceOfIpv6Hosts) {
  install("qm-olsr2");
  fill_cache();
  const FakeDaemon olsrd2(OLSRD2_PORT, {{"olsrv2info route",
                                         "fd00::1\tfe80::1\teth0\t2\t3\n"
                                         "fd00::10 fe80::1 eth0 30000 4\n"
                                         "fd00::2\tfe80::1\teth0\t0\t1\n"}});
  // The hop count is the last column and the ETX is the reciprocal of the one before: 1/2 gives
  // 0.5 and 1/30000 gives 3.33333e-05. A value of 0 has no reciprocal, so fd00::2 yields nothing.
  // Columns may be parted by tabs or spaces.
  EXPECT_EQ(output_of({"get_hop_count_and_etx", "fd00::1"}), "3 0.5\n");
  EXPECT_EQ(output_of({"get_hop_count_and_etx", "fd00::10"}), "4 3.33333e-05\n");
  EXPECT_EQ(output_of({"get_hop_count_and_etx", "fd00::2"}), "");
}

TEST_F(RouteCacheTest, NeighboursAreSortedAndNameTheirDevices) {
  const FakeDaemon olsrd(
      OLSRD_PORT,
      {{"rou", ROUTES},
       {"int",
        "Table: Interfaces\ntitles\ntap0\tUP\t1472\tNo\t10.2.0.1\n"
        "tap1\tUP\t1472\tNo\t10.2.0.1\nwlan0\tUP\t1472\tYes\t192.168.1.10\neth0\tDOWN\n"},
       {"lin",
        "Table: Links\ntitles\n192.168.1.10\t192.168.1.50\t0\t0.1\t0.2\t50\n"
        "192.168.1.10\t192.168.1.5\t0\t0.8\t1.0\t1.25\n"
        "10.2.0.1\t10.2.0.2\t0\t1\t1\t1\n"
        "9.0.0.1\t9.0.0.2\t0\t0\t0\tINFINITE\n192.168.1.1\tcut off\n"
        "9.0.0.1\t9.0.0.3\x1b[2J\t0\t0\t0\t1\x1b]0;x\x07\n"}});
  EXPECT_THAT(split_lines(output_of({"get_olsr_neighbours"})),
              ElementsAre("9.0.0.2 unknown 0 0 INFINITE", "9.0.0.3?[2J unknown 0 0 1?]0;x?",
                          "10.2.0.2 tap0/tap1 1 1 1", "192.168.1.5 wlan0 0.8 1.0 1.25",
                          "192.168.1.50 wlan0 0.1 0.2 50"));
  output_of({"update_olsr_route_cache"});
  EXPECT_THAT(split_lines(output_of({"get_olsr_neighbours"})),
              ElementsAre("9.0.0.2 unknown 0 0 INFINITE 0", "9.0.0.3?[2J unknown 0 0 1?]0;x? 0",
                          "10.2.0.2 tap0/tap1 1 1 1 0", "192.168.1.5 wlan0 0.8 1.0 1.25 3",
                          "192.168.1.50 wlan0 0.1 0.2 50 1"));
}

}  // namespace
}  // namespace qm
