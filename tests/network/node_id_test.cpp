/*
 * Covers the way from a two-part node id to the addresses of a node. The first tests evaluate
 * address templates written in a small subset of shell syntax, without any configuration. The
 * others set an id through the command and read back the networks, host name and olsrd address
 * derived from it, or check that a refused id left them alone.
 */
#include "network/node_id.h"

#include "network/address_template.h"
#include "runtime/failure.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

TEST(AddressTemplate, JoinsTextsVariablesAndSums) {
  const char* firmware = R"x("192.168."$((no*10+qm_id_1))"."$qm_id_2)x";
  // At position 2 the third number is 2 * 10 + 39 = 59.
  EXPECT_EQ(get_qm_ip("39.127", firmware, 2), "192.168.59.127");
  // An id without a dot is the second part, and the first becomes 1.
  EXPECT_EQ(get_qm_ip("7", firmware, 0), "192.168.1.7");
  // A leading zero does not mean octal, so 010 is ten and not eight; a third part is ignored.
  EXPECT_EQ(get_qm_ip("010.5.9", firmware, 0), "192.168.10.5");
  // Adjacent variables are joined as text, 5 and 3 to "53", while the sum honours precedence: 1 +
  // 3 * 4 = 13.
  EXPECT_EQ(get_qm_ip("3.4", R"x($no$qm_id_1"-"$((1 + qm_id_1 * qm_id_2)))x", 5), "53-13");
}

TEST(AddressTemplate, RefusesWhatItCannotWorkOut) {
  // The id is chosen for the last two texts: "x" is no number, and the square of 99999999999 does
  // not fit into 64 bits. "$(reboot)" must be refused, not run.
  for (const char* text : {"\"open", "$((no", "$", "$other", "$((no-1))", "$(())", "$(reboot)", "1",
                           "$((qm_id_2))", "$((qm_id_1*qm_id_1))"}) {
    EXPECT_THROW(get_qm_ip("99999999999.x", text, 0), Failure) << text;
  }
}

class NodeId : public NodeTest {
 protected:
  NodeId() {
    install_from_platform("/etc/config/system");
    install_from_platform("/etc/config/olsrd");
    put("/etc/config/firewall", R"(
      config zone
        option name qm_mesh
        option network 'qm_eth_0 mesh_x dynamic qm_wifi_2 qm_eth_1 qm_wifi_10')");
    std::string networks;
    for (const char* line :
         {"qm_eth_0 none static", "mesh_x eth1 static", "dynamic eth2 dhcp",
          "qm_wifi_2 wlan2 static", "qm_eth_1 eth3 static", "qm_wifi_10 wlan10 static"}) {
      networks += concat({"config interface ", nth_word(line, 1), "\noption ifname ",
                          nth_word(line, 2), "\noption proto ", nth_word(line, 3), "\n"});
    }
    put("/etc/config/network", networks);
  }
};

TEST_F(NodeId, ANewIdReaddressesTheStaticNetworksInOrder) {
  EXPECT_EQ(output_of({"get_main_ip"}), "192.168.39.127\n");
  output_of({"set_quelmar_id", "7"});

  Strings addresses;
  for (const auto& network : get_sorted_quelmar_interfaces()) {
    addresses.push_back(network + "=" + uci_get("network." + network + ".ipaddr"));
  }
  // Names are compared as text, hence 10 before 2. The DHCP network is listed but uses up no
  // position: mesh_x follows with 3 * 10 + 1 = 31 and qm_eth_0 with 41.
  EXPECT_THAT(addresses, ElementsAre("qm_wifi_10=192.168.1.7", "qm_wifi_2=192.168.11.7",
                                     "qm_eth_1=192.168.21.7", "dynamic=", "mesh_x=192.168.31.7",
                                     "qm_eth_0=192.168.41.7"));
  EXPECT_EQ(uci_get("network.mesh_x.netmask"), "255.255.0.0");
  EXPECT_EQ(uci_get("qm-core.settings.qm_id"), "1.7");
  EXPECT_EQ(uci_get("system.@system[0].hostname"), "AP-1-7");
  EXPECT_EQ(uci_get("olsrd.@olsrd[0].MainIp"), "192.168.1.7");
  EXPECT_EQ(get_main_ip(), "192.168.1.7");
  EXPECT_THAT(applied(), ElementsAre("qm-core", "system", "network", "olsrd"));
}

// With 216 as its first part, position 3 still gives 246 but position 4 gives 256. All addresses
// must therefore be worked out before the first one is written.
TEST_F(NodeId, AnIdWithAnInvalidAddressChangesNothing) {
  // The first of these fails only at the last position.
  for (const char* id : {"216.1", "1.256", "1.x", "x.1", ""}) {
    const auto outcome = call({"set_quelmar_id", id});
    EXPECT_EQ(outcome.status, 1) << id;
    EXPECT_THAT(outcome.errors, StartsWith("qm-function: ")) << id;
  }
  EXPECT_FALSE(uci_find("qm-core.settings.qm_id"));
  EXPECT_FALSE(uci_has_changes("network") || uci_has_changes("system"));
  EXPECT_THAT(applied(), IsEmpty());
}

}  // namespace
}  // namespace qm
