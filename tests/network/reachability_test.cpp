/*
 * Checks which texts pass for addresses and hosts, and then how the commands resolve, route, ping
 * and trace a host. The fixture replaces nslookup, ip, ping and traceroute with shell scripts
 * whose answers depend on the address asked for. The recorded calls show which programs were
 * started, and so also that a refused host reached none of them.
 */
#include "network/reachability.h"

#include <arpa/inet.h>

#include "network/address.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

TEST(AddressTests, LookOnlyAtTheForm) {
  // Neither the range of the numbers nor the prefix length is looked at.
  for (const char* text : {"1.2.3.4", "999.1.1.1/33"}) EXPECT_TRUE(is_ipv4(text)) << text;
  for (const char* text :
       {"", "1.2.3", "1.2.3.4.5", "1..3.4", "1.2.3.4/", "1.2.3.a", "1.2.3.4\n"}) {
    EXPECT_FALSE(is_ipv4(text)) << text;
  }
  // Hexadecimal digits without a colon pass as well, so is_ipv6 alone does not tell an address
  // from a host name such as "cafe".
  for (const char* text : {"fd00::1/64", "::", "cafe", "1234"}) EXPECT_TRUE(is_ipv6(text)) << text;
  for (const char* text : {"", "/64", "1.2.3.4", "fd00::g", "::1/a"}) {
    EXPECT_FALSE(is_ipv6(text)) << text;
  }
}

TEST(AddressTests, AHostIsSpeltInOneWayOnly) {
  const std::string label63(63, 'a');
  // Three labels of 63, one of 61 and three dots make 253 characters, the longest name DNS allows.
  // One more "b" below breaks only the limit on the whole name, since a label of 62 is still
  // allowed.
  const auto longest = join({label63, label63, label63, std::string(61, 'b')}, ".");
  for (const std::string& text :
       Strings{"192.168.0.246", "0.0.0.0", "fd00::1", "::ffff:192.168.0.1", "gw-1.example", "a",
               "1a.b2", "cafe", "0xg", "x0c0a800f6", "0x7f.example", "123.example", "1-2.example",
               "FD00:0:0::01", "1.2.3.4.example", label63, longest}) {
    EXPECT_TRUE(is_host(text)) << text;
    // Whatever the resolver reads as an address is the canonical quad itself.
    in_addr address{};
    // A name satisfies the first half. An accepted "127.1" would fail the second, because it comes
    // back as 127.0.0.1.
    EXPECT_TRUE(!::inet_aton(text.c_str(), &address) || ::inet_ntoa(address) == text) << text;
  }
  // The resolver reads most of these as addresses, and so a record for a disabled gateway, or a
  // service on the loopback, could come back under another spelling.
  for (const std::string& text : Strings{"0x7f000001",   "0xc0a800f6",
                                         "0XC0A800F6",   "0x7f.0.0.1",
                                         "127.0.0.0x1",  "0x",
                                         "0x.1",         "2130706433",
                                         "010.0.0.1",    "127.1",
                                         "1.2.3.4.5",    "1.2.3.4.",
                                         "a.",           ".a",
                                         "a..b",         "-a",
                                         "a.-b",         "gw_1.example",
                                         "fe80::1%eth0", "[fd00::1]",
                                         "fd00::1/64",   "a b",
                                         label63 + "a",  longest + "b",
                                         "1.2.3.999",    ""}) {
    EXPECT_FALSE(is_host(text)) << text;
  }
}

class Reachability : public NodeTest {
 protected:
  Reachability() {
    // The first line imitates the resolver naming its own address, which must not count as an
    // answer, and is printed even when the lookup fails.
    stand_in("nslookup", R"(echo "Address: 127.0.0.1:53"; [ "$1" != nowhere.test ] || exit 1
      printf 'Name: x\nAddress: 203.0.113.1\nAddress: 192.168.0.1\nAddress: 10.0.0.1\n')");
    // The address is the third argument, and an optional fifth selects the wlan device. Anything
    // outside 10.* and 192.* has no route.
    stand_in("ip", R"(case $3 in
      10.*) echo "$3 dev tun0 src 10.0.0.2" ;;
      192.*) echo "$3 dev wlan${5:-0} src 192.168.1.7" ;;
      *) echo "RTNETLINK answers: Network is unreachable" >&2; exit 2 ;;
    esac)");
    stand_in("ping", "echo 'round-trip min/avg/max = 1.0/12.5/20.0 ms'");
    stand_in("traceroute", R"(printf 'traceroute\n 1  *\n 2  10.1.1.1\n 3  10.2.2.2\n')");
  }
};

TEST_F(Reachability, ANameCountsByItsLastRoutableAddress) {
  EXPECT_EQ(output_of({"get_target_route_interface", "gw.test"}), "wlan0\n");
  EXPECT_EQ(output_of({"get_target_route_interface", "192.168.0.1", "8"}), "wlan8\n");
  // The average of 12.5 ms is rounded up.
  EXPECT_EQ(output_of({"get_ping_time", "gw.test"}), "13\n");
  // The address found routable is pinged rather than the name, which could resolve to another one.
  EXPECT_EQ(calls().back(), "ping -q -w 5 192.168.0.1");
  EXPECT_EQ(output_of({"filter_routable_addresses"}, "203.0.113.1\n10.0.0.1\n"), "10.0.0.1\n");
  EXPECT_EQ(output_of({"get_traceroute", "10.2.2.2"}), "10.1.1.1,10.2.2.2");
}

TEST_F(Reachability, AnUnreachableHostIsAnEmptyAnswer) {
  // The first host fails at the lookup, the second at the route. The error message of ip must not
  // show through either.
  for (const char* host : {"nowhere.test", "203.0.113.1"}) {
    const auto outcome = call({"get_ping_time", host});
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.output + outcome.errors, "");
  }
}

TEST_F(Reachability, NoHostReachesAToolAsAnOption) {
  for (const char* operation : {"get_target_route_interface", "get_ping_time", "get_traceroute",
                                "query_dns", "query_dns_reverse"}) {
    // A leading "-" would make the tools read the host as an option, so it has to be refused
    // before any of them starts.
    EXPECT_EQ(output_of({operation, "-f"}), "") << operation;
  }
  EXPECT_EQ(look_up_route("-6"), "");
  EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(Reachability, TheMeshDnsMustAnswerInTime) {
  EXPECT_TRUE(answer_of({"has_quelmar_dns"}));
  // Only the resolver's own address is left, which is no answer for the name.
  stand_in("nslookup", "echo 'Address: 127.0.0.1:53'");
  EXPECT_FALSE(answer_of({"has_quelmar_dns"}));
  use_host_programs({"tail"});
  // This lookup never ends, so only a time limit can bring the answer. With exec, tail takes the
  // place of the shell, and stopping the process leaves no child running.
  stand_in("nslookup", "exec tail -f /dev/null");
  EXPECT_FALSE(answer_of({"has_quelmar_dns"}));
}

}  // namespace
}  // namespace qm
