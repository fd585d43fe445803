#include "tests/web/page_test.h"

namespace qm {
namespace {

using ::testing::AllOf;

constexpr const char* GATEWAY = "gw_openvpn_10_0_0_1_1600_udp";
constexpr const char* ADD_FORM =
    "add_service&service_host=10.0.0.1&service_port=p1600x&service_protocol=udp&service_type=gw"
    "&service_scheme=openvpn&service_path=/&service_details=";

class GatewayPage : public PageTest {
 protected:
  GatewayPage() {
    install("qm-certificates");
    install("qm-openvpn");
    replace("find_and_select_best_gateway");
  }

  static std::string json_of(const Strings& handler) {
    return std::string(after(get(handler), "\r\n\r\n"));
  }
};

TEST_F(GatewayPage, AddsAGatewayAndTellsOfIt) {
  EXPECT_EQ(json_of({"gateway_list"}), "[]");
  EXPECT_THAT(get({"gateway_info", GATEWAY}), EndsWith("Status: 404 No such service\r\n\r\n"));
  EXPECT_THAT(get({"gateway_info"}), HasSubstr("Status: 404"));

  EXPECT_THAT(get({"action_vpn_gateways"}, concat({ADD_FORM, "&service_priority=7th"})),
              AllOf(HasSubstr("is currently disabled"), HasSubstr("seems to be missing"),
                    HasSubstr("data-chains=\"3\"")));
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), IsEmpty());
  EXPECT_EQ(trim(output_of({"get_service_value", GATEWAY, "priority"})), "7");
  EXPECT_EQ(json_of({"gateway_list"}), concat({"[\"", GATEWAY, "\"]"}));

  output_of({"set_service_value", GATEWAY, "distance", "0.000"});
  output_of(
      {"set_service_value", GATEWAY, "details", "upload:1,\"x\":2 download:50 public_host:a\";b"});
  EXPECT_EQ(
      json_of({"gateway_info", GATEWAY}),
      concat({"{\"id\":\"", GATEWAY,
              R"(","host":"10.0.0.1","port":1600,"disabled":false,"distance":0,"hop_count":0,)"
              R"("offset":0,"wan_speed_download":50,"public_ugw_server":"a\",b",)"
              R"("source":"manual"})"}));
}

TEST_F(GatewayPage, RefusesAMalformedGateway) {
  // Of two parameters with one name the first counts.
  for (const auto& [field, message] : {std::pair{"service_host=a+b", "Invalid host"},
                                       {"service_port=x", "Invalid port"},
                                       {"service_protocol=udp+udp4", "Unknown protocol"},
                                       {"service_scheme=X", "Invalid service scheme"},
                                       {"service_type=g1", "Invalid service type"},
                                       {"service_path=%3B", "Invalid path"},
                                       {"service_details=$x", "Invalid service details"}}) {
    EXPECT_THAT(get({"action_vpn_gateways"}, concat({field, "&", ADD_FORM})), HasSubstr(message));
  }
  EXPECT_THAT(calls_of("notify_service"), IsEmpty());
}

TEST_F(GatewayPage, RunsAllRowActionsOrNone) {
  for (const char* operation : {"move_service_top", "delete_service", "set_service_value"}) {
    replace(operation);
  }
  EXPECT_THAT(get({"action_vpn_gateways"}, "move_service_top=a&delete_service=../b"),
              HasSubstr("Invalid service name"));
  EXPECT_THAT(calls_of("move_service_top"), IsEmpty());
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), IsEmpty());

  get({"action_vpn_gateways"},
      "reset_service_offset=e&enable_service=d&disable_service=c&delete_service=b&move_service_top="
      "+a");
  EXPECT_THAT(calls_of("move_service_top"), ElementsAre("a|gw"));
  EXPECT_THAT(calls_of("delete_service"), ElementsAre("b"));
  EXPECT_THAT(calls_of("set_service_value"),
              ElementsAre("c|disabled|1", "d|disabled|", "e|offset|"));
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), ElementsAre("true"));
}

TEST_F(GatewayPage, SpeaksGermanAndSparesASmallNode) {
  put("/proc/meminfo", "MemTotal: 30000 kB\n");
  set_environment("QM_WEB_LANGUAGE", "de");
  // The template breaks this text over two lines; the catalogue knows it as one.
  EXPECT_THAT(
      get({"action_vpn_gateways"}),
      AllOf(HasSubstr("Quelmar scheinen zu fehlen ("), HasSubstr("Zertifikatsverwaltung"),
            HasSubstr("data-age=\"vor %d Minuten getestet\""), HasSubstr("data-chains=\"1\"")));
}

TEST_F(GatewayPage, ShowsTheNewestLogLinesFirst) {
  std::string log;
  for (int line = 1; line <= 31; ++line) log += concat({"<", decimal(line), "\n"});
  put("/var/log/mig-openvpn-connections.log", log);
  EXPECT_THAT(get({"action_vpn_connection_log"}),
              AllOf(HasSubstr(">&lt;31 &lt;30 "), HasSubstr(" &lt;2</textarea>")));
}

TEST_F(GatewayPage, TellsTheTunnelsState) {
  EXPECT_THAT(get({"status_mig_openvpn"}), HasSubstr("A certificate is required"));
  EXPECT_THAT(get({"qm_vpn_status_label"}), HasSubstr("Tunnel inactive"));
  EXPECT_THAT(get({"qm_vpn_status_form"}), HasSubstr("value=\"start VPN"));

  answer("get_starting_mig_connections", "a");
  replace("has_mig_openvpn_credentials");
  EXPECT_THAT(get({"status_mig_openvpn"}), HasSubstr("href=\"/base/admin/status/syslog\""));
  EXPECT_THAT(get({"qm_vpn_status_label"}), AllOf(HasSubstr("\"n\""), HasSubstr("starting")));
  EXPECT_THAT(get({"qm_vpn_status_form"}), HasSubstr("value=\"restart VPN"));

  answer("get_active_mig_connections", "a\nb");
  EXPECT_THAT(get({"qm_vpn_status_label"}), AllOf(HasSubstr("\"y\""), HasSubstr("Tunnel active")));
  replace("get_service_value", "echo host-$2");
  answer("get_service_detail b", HOSTILE);
  EXPECT_THAT(get({"status_mig_openvpn"}),
              EndsWith(concat({"Active VPN-Tunnel: host-a, host-b (via ", HOSTILE_ESCAPED, ")"})));
}

}  // namespace
}  // namespace qm
