// The parsers of other programs' output.
#include "network/devices.h"
#include "network/dns.h"
#include "network/interfaces.h"
#include "network/iwinfo.h"
#include "network/json.h"
#include "network/reachability.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

TEST(Json, ReadsWhatIsThereAndTakesTheRestForEmpty) {
  const auto items = Json::parse(R"({"b": [1, "two", null], "a": {}})")["b"].items();
  ASSERT_EQ(items.size(), 3U);
  // A null counts as an element but has an empty text, whereas the number keeps its spelling.
  EXPECT_EQ(items[0].text() + items[1].text() + items[2].text(), "1two");
  // Names come in the order of the document, not sorted.
  EXPECT_THAT(Json::parse(R"({"b": 1, "a": 2})").names(), ElementsAre("b", "a"));
  // Truncated text, a page of HTML and bare values all behave like an empty object. Lookups can
  // therefore be chained without a check at each step.
  for (const char* text : {"", "{\"a\": ", "<html>", "7", "\"a\""}) {
    const auto json = Json::parse(text);
    EXPECT_TRUE(json["a"]["b"].is_null() && json.items().empty() && json.names().empty()) << text;
  }
}

TEST(Json, QuotesEveryCharacter) {
  const std::string text = "a\"\\\n\x01/\xc3\xa4";
  EXPECT_EQ(json_quote(text), "\"a\\\"\\\\\\u000a\\u0001/\xc3\xa4\"");
  EXPECT_EQ(Json::parse(json_quote(text)).text(), text);
}

TEST(ToolOutput, NetworkStatusIncludesDelegatedPrefixes) {
  const auto status = parse_network_status(R"({"device": "br-lan",
    "ipv4-address": [{"address": "172.16.0.1", "mask": 24}],
    "ipv6-address": [{"address": "fd00::1", "mask": 64}],
    "ipv6-prefix-assignment": [
      {"address": "fd01::", "mask": 60, "local-address": {"address": "fd01::1", "mask": 60}},
      {"address": "fd02::", "mask": 60, "local-address": {}}]})");
  EXPECT_EQ(status.device, "br-lan");
  EXPECT_THAT(status.ipv4_subnets, ElementsAre("172.16.0.1/24"));
  // For a delegated prefix the router's own address counts: fd01::1, not fd01::. The second prefix
  // has no local address and is left out.
  EXPECT_THAT(status.ipv6_subnets, ElementsAre("fd00::1/64", "fd01::1/60"));
}

TEST(ToolOutput, Devices) {
  const auto devices = parse_devices(
      "2: eth0.1@eth0: <BROADCAST,UP,LOWER_UP> mtu 1500 qdisc noqueue state UP group default\n"
      "    link/ether 02:00:00:00:01:00 brd ff:ff:ff:ff:ff:ff\n"
      "    inet 172.16.0.1/24 brd 172.16.0.255 scope global eth0.1:a\n"
      "       valid_lft forever preferred_lft forever\n"
      "    inet6 fe80::1/64 scope link \n"
      "13: tun0: <POINTOPOINT,UP> mtu 1500 qdisc fq state UNKNOWN\n"
      "    link/none \n");
  ASSERT_EQ(devices.size(), 2U);
  const auto& vlan = devices[0];
  // The name ends before "@eth0", which only names the parent device.
  EXPECT_EQ(join({vlan.name, vlan.state, vlan.mac}, " "), "eth0.1 UP 02:00:00:00:01:00");
  ASSERT_EQ(vlan.addresses.size(), 2U);
  const auto& first = vlan.addresses[0];
  // The broadcast address must come from the inet line, although the link line has a "brd" of its
  // own.
  EXPECT_EQ(join({first.address, first.broadcast, first.label}, " "),
            "172.16.0.1/24 172.16.0.255 eth0.1:a");
  EXPECT_TRUE(!first.is_ipv6 && vlan.addresses[1].is_ipv6);
  EXPECT_THAT(devices[1].flags, ElementsAre("POINTOPOINT", "UP"));
  // "link/none" has no hardware address, so the field stays empty.
  EXPECT_EQ(devices[1].mac, "");
}

TEST(ToolOutput, BothFormsOfTheResolversAnswer) {
  // Every answer starts with the server's own block. Its address must not turn up among the
  // results, nor make a refusal look like an answer.
  const std::string server = "Server:\t\t127.0.0.1\nAddress:\t127.0.0.1:53\n\n";
  for (const char* answer :
       {"Name:      a.test\nAddress 1: 192.168.0.1 a.test\nAddress 2: 20.0.0.1\nAddress 3: "
        "fd00::1\n",
        "Name:\ta.test\nAddress: 192.168.0.1\nName:\ta.test\nAddress: 20.0.0.1\n\n"
        "Non-authoritative answer:\nName:\ta.test\nAddress: fd00::1\n\n"}) {
    // The addresses come in the reverse of the printed order, whether they are numbered or each
    // follow a name. The heading in the middle of the second answer must not end the list.
    EXPECT_THAT(parse_resolved_addresses(server + answer),
                ElementsAre("fd00::1", "20.0.0.1", "192.168.0.1"));
  }
  // Here the name line merely repeats the address that was asked for, so the name has to come from
  // behind the numbered address.
  EXPECT_EQ(parse_resolved_name(server + "Name: 10.0.0.1\nAddress 1: 10.0.0.1 a.test\n"), "a.test");
  EXPECT_EQ(parse_resolved_name(server + "1.0.0.10.in-addr.arpa\tname = a.test\n\n"), "a.test");

  const auto refusal = server + "** server can't find a.test: NXDOMAIN\n";
  EXPECT_THAT(parse_resolved_addresses(refusal), IsEmpty());
  EXPECT_EQ(parse_resolved_name(refusal), "");
}

TEST(ToolOutput, RouteDevice) {
  // Each answer from the second to the fifth names the device lo although it reports a failure.
  // Searching for "dev" alone would turn a blocked destination into a reachable one.
  const std::pair<const char*, const char*> cases[] = {
      {"10.0.0.1 via 192.168.0.1 dev wlan0 src 192.168.1.7 \n    cache \n", "wlan0"},
      {"prohibit fd00::1 from :: dev lo table unspec\n", ""},
      {"failed_policy fd00::1 from :: dev lo\n", ""},
      {"unreachable fd00::1 dev lo metric 4294967295 error -13 \n", ""},
      {"fd00::1 dev lo error -1\n", ""},
      {"", ""}};
  for (const auto& [answer, device] : cases) {
    // A missing device and an empty one compare equal here.
    EXPECT_EQ(parse_route_device(answer).value_or(""), device) << answer;
  }
}

TEST(ToolOutput, PingAndTraceroute) {
  // The average is the second number in both the BusyBox and the iputils form, and is rounded to
  // whole milliseconds: 2.500 gives 3.
  EXPECT_EQ(parse_ping_average("round-trip min/avg/max = 1.0/2.500/9.0 ms\n"), 3);
  EXPECT_EQ(parse_ping_average("rtt min/avg/max/mdev = 0.1/0.499/0.9/0.2 ms\n"), 0);
  // No reply has to differ from 0, which is a valid time for a near host, as the line above shows.
  EXPECT_EQ(parse_ping_average("5 packets transmitted, 0 packets received\n"), std::nullopt);
  // Hops without an address are dropped, as is the last line, which breaks off after its number.
  EXPECT_THAT(parse_traceroute("traceroute to 10.2.2.2\n 1  *\n 2  10.1.1.1  1 ms\n 3  ???\n"
                               " 4  10.2.2.2  2 ms\n 5 "),
              ElementsAre("10.1.1.1", "10.2.2.2"));
}

TEST(ToolOutput, ANetworksNameCannotForgeOtherValues) {
  // Whoever runs a network chooses its name, so this one imitates the fields that follow it.
  // Taking the first "Mode:" or "Channel:" in the text would report Master and 100.
  const auto infos = parse_wireless_infos(
      "wlan0     ESSID: \"x Mode: Master Channel: 100\"\n"
      "          Mode: Client  Channel: unknown (unknown)\n"
      "          Encryption: WPA2 PSK (CCMP)\n"
      "          Type: nl80211  HW Mode(s): 802.11an\n\n"
      "wlan1     ESSID: unknown\n"
      "          Mode: Master  Channel: 36 (5.180 GHz)\n"
      "          Signal: -60 dBm  Noise: -95 dBm\n");
  ASSERT_EQ(infos.size(), 2U);
  EXPECT_EQ(join({infos[0].mode, infos[0].channel, infos[0].encryption}, ","),
            "Client,unknown,WPA2 PSK (CCMP)");
  // The blank line closes a device's block and is not counted.
  EXPECT_EQ(infos[0].lines.size(), 4U);
  // The frequency is the number in parentheses without its unit; signal and noise lose theirs as
  // well.
  EXPECT_EQ(join({infos[1].device, infos[1].frequency, infos[1].signal, infos[1].noise}, ","),
            "wlan1,5.180,-60,-95");
}

}  // namespace
}  // namespace qm
