/*
 * Drives the gateway, log and tunnel pages through the page program and checks what comes back as
 * HTML or JSON, which records stay on disk and which node operations were called. Records come
 * from the page's own form, from the real `notify_service` or from files put in place, and are
 * read back through `gateway_info` or the library. The choice of the best gateway is replaced in
 * each test, so its recorded calls show when a page asks for it. The table's script runs in a
 * browser where there is one, fed with a page and with records that the test composes.
 */
#include <unistd.h>

#include "network/json.h"
#include "tests/web/page_test.h"

namespace qm {
namespace {

using ::testing::AllOf;

// The name that the node gives to the service of ADD_FORM: type, scheme, host, port and protocol,
// with the dots of the host as underscores. The path "/" and the empty details leave no trace in
// it.
constexpr const char* GATEWAY = "gw_openvpn_10_0_0_1_1600_udp";
// The port is written "p1600x" on purpose: the name above carries 1600, so the letters around the
// digits are dropped. The form ends in an empty `service_details=`, so text added after it must
// begin with "&" to be a parameter of its own.
constexpr const char* ADD_FORM =
    "add_service&service_host=10.0.0.1&service_port=p1600x&service_protocol=udp&service_type=gw"
    "&service_scheme=openvpn&service_path=/&service_details=";

class GatewayPage : public PageTest {
 protected:
  // The empty replacement succeeds without output. Its calls are still recorded, because the
  // dispatcher writes them down before it looks for a replacement.
  GatewayPage() {
    install("qm-certificates");
    install("qm-openvpn");
    replace("find_and_select_best_gateway");
  }

  /// The answer without its header.
  static std::string body_of(const Strings& handler) {
    // The copy is made within this expression, because the answer of `get` is a temporary that
    // ends with it.
    return std::string(after(get(handler), "\r\n\r\n"));
  }

  /// The rows that the page's script makes of these records in Chromium, and whether it shows the
  /// change note; nothing on a machine without a browser.
  static std::optional<std::string> show_in_browser(const std::string& records) {
    const std::string modules = QM_SOURCE_DIR "/build/deps/browser/node_modules";
    // The browser's driver comes with the browser, from the set-up of the tests.
    if (::access(modules.c_str(), R_OK) != 0) return std::nullopt;
    // The page is fetched here, after the caller has set its replaced operations, so that their
    // answers can enter it.
    put("/tmp/page.html", body_of({"action_vpn_gateways"}));
    put("/tmp/records.json", records);
    // Hands the call on to the machine's own Node.js; the quoted "$@" keeps each argument whole,
    // and exec makes its exit status that of the script.
    put_script("/usr/bin/node", "exec /usr/bin/node \"$@\"");
    // Files of the test's own root go through `host_path`; the source and stage directories
    // already are paths of the machine. NODE_PATH lets the script find the browser's driver
    // outside its own directory.
    const auto outcome = Command({"/usr/bin/node", QM_SOURCE_DIR "/tests/web/gateway_table.js",
                                  host_path("/tmp/page.html"), host_path("/tmp/records.json"),
                                  QM_STAGE_DIR "/qm-openvpn/www/luci-static/quelmar",
                                  QM_STAGE_DIR "/qm-core/www/luci-static/quelmar"})
                             .environment("NODE_PATH", modules)
                             .capture_output()
                             .capture_errors()
                             .run();
    // An ASSERT would not compile in a function that returns a value. After a failure the output
    // still goes to the caller, whose comparison then fails as well.
    EXPECT_TRUE(outcome.ok()) << outcome.errors;
    return outcome.output;
  }
};

// Follows one gateway from the empty list through the form to its JSON record; each step builds on
// the record that the step before it left.
TEST_F(GatewayPage, AddsAGatewayAndTellsOfIt) {
  EXPECT_EQ(body_of({"gateway_list"}), "[]");
  // The answer ends with its header, so an unknown service gets a status and no body. A request
  // without a name gets the same status.
  EXPECT_THAT(get({"gateway_info", GATEWAY}), EndsWith("Status: 404 No such service\r\n\r\n"));
  EXPECT_THAT(get({"gateway_info"}), HasSubstr("Status: 404"));

  // The priority "7th" is stored as 7, as the lookup below shows: the number counts and the
  // letters after it go.
  EXPECT_THAT(get({"action_vpn_gateways"}, concat({ADD_FORM, "&service_priority=7th"})),
              AllOf(HasSubstr("is currently disabled"), HasSubstr("seems to be missing"),
                    HasSubstr("data-chains=\"3\"")));
  // Adding a gateway does not start a selection, unlike the row actions tested further down.
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), IsEmpty());
  EXPECT_EQ(trim(output_of({"get_service_value", GATEWAY, "priority"})), "7");
  EXPECT_EQ(body_of({"gateway_list"}), concat({"[\"", GATEWAY, "\"]"}));

  output_of({"set_service_value", GATEWAY, "distance", "0.000"});
  // Three details, each with a different fate: the upload is no plain number and is left out of
  // the answer, the download becomes the number 50, and of `a";b` the quote is escaped and the
  // semicolon turns into a comma.
  output_of(
      {"set_service_value", GATEWAY, "details", "upload:1,\"x\":2 download:50 public_host:a\";b"});
  // The whole body is compared, so a member too many or in another place fails too. The distance
  // "0.000" is written as 0, and hop count and offset are 0 although the record was never given
  // any.
  EXPECT_EQ(
      body_of({"gateway_info", GATEWAY}),
      concat({"{\"id\":\"", GATEWAY,
              R"(","host":"10.0.0.1","port":1600,"disabled":false,"distance":0,"hop_count":0,)"
              R"("offset":0,"wan_speed_download":50,"public_ugw_server":"a\",b",)"
              R"("source":"manual"})"}));
}

TEST_F(GatewayPage, AnswersJsonForAnyBytesOfAnAnnouncement) {
  // A JSON parser refuses a document for one byte that is not UTF-8, and the row stays empty.
  output_of(split_words("notify_service olsr gw openvpn 10.0.0.1 1600 udp /"));
  // The literal is split after \xff because the digit 1 would otherwise belong to the hexadecimal
  // escape.
  output_of({"set_service_value", GATEWAY, "details",
             "public_host:gw\x9b\xc0\x9b\xed\xa0\x80.example upload:\xff"
             "1 download:7"});
  const auto body = body_of({"gateway_info", GATEWAY});
  // Each of the six bytes that are not valid UTF-8 becomes one replacement character: 9b, c0, 9b,
  // and then ed, a0 and 80 singly, since together they would encode a surrogate. The text around
  // them stays.
  EXPECT_THAT(body, HasSubstr("\"public_ugw_server\":\"gw\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                              "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.example\""));
  // An upload that begins with a stray byte is no number and is left out, while the download after
  // it still counts.
  EXPECT_THAT(body, AllOf(HasSubstr("\"wan_speed_download\":7"), Not(HasSubstr("upload"))));
  EXPECT_EQ(Json::parse(body)["id"].text(), GATEWAY);
}

// Puts one bad field in front of the good form and expects its own message. The values are decoded
// before the check: "a+b" arrives as "a b", "%3B" as ";" and "%0A" as a line break.
TEST_F(GatewayPage, RefusesAMalformedGateway) {
  // Of two parameters with one name the first counts.
  for (const auto& [field, message] : {std::pair{"service_host=a+b", "Invalid host"},
                                       {"service_port=x", "Invalid port"},
                                       {"service_protocol=udp+udp4", "Unknown protocol"},
                                       {"service_scheme=X", "Invalid service scheme"},
                                       {"service_type=g1", "Invalid service type"},
                                       {"service_path=%3B", "Invalid path"},
                                       {"service_details=$x", "Invalid service details"},
                                       // The details stand in one line of the record.
                                       {"service_details=a%0Ab", "Invalid service details"},
                                       {"service_details=a%09b", "Invalid service details"},
                                       {"service_host=a%0D", "Invalid host"}}) {
    EXPECT_THAT(get({"action_vpn_gateways"}, concat({field, "&", ADD_FORM})), HasSubstr(message));
  }
  // No refused form got as far as announcing a service.
  EXPECT_THAT(calls_of("notify_service"), IsEmpty());
}

TEST_F(GatewayPage, RunsAllRowActionsOrNone) {
  // One record for each action, so that a recorded call tells which action made it.
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    put(concat({"/etc/qm-services.d/", name}), "service gw\n");
  }
  // Emptied, these operations change no record, and the test sees just the calls that the page
  // makes.
  for (const char* operation : {"move_service_top", "delete_service", "set_service_value"}) {
    replace(operation);
  }
  // The valid move stands before the bad name and still does not run, so the names are checked
  // before the first action starts.
  EXPECT_THAT(get({"action_vpn_gateways"}, "move_service_top=a&delete_service=../b"),
              HasSubstr("Invalid service name"));
  EXPECT_THAT(calls_of("move_service_top"), IsEmpty());
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), IsEmpty());

  get({"action_vpn_gateways"},
      "reset_service_offset=e&enable_service=d&disable_service=c&delete_service=b&move_service_top="
      "+a");
  // The "+" in front of the name decodes to a blank, which is trimmed away. The page adds the
  // service's type to the call.
  EXPECT_THAT(calls_of("move_service_top"), ElementsAre("a|gw"));
  EXPECT_THAT(calls_of("delete_service"), ElementsAre("b"));
  // The request names e, d and c in this order, but the calls come as c, d and e: the page follows
  // an order of its own. Enabling and resetting both write an empty value.
  EXPECT_THAT(calls_of("set_service_value"),
              ElementsAre("c|disabled|1", "d|disabled|", "e|offset|"));
  // Five actions lead to a single selection.
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), ElementsAre("true"));
}

TEST_F(GatewayPage, LeavesAServiceThatIsNotThereAlone) {
  // A record with a cache in RAM only is no service either.
  put("/tmp/qm-services-volatile.d/cache", "10.0.0.1 10.0.0.9\n");
  for (const char* action :
       {"move_service_up", "move_service_down", "move_service_top", "delete_service",
        "disable_service", "enable_service", "reset_service_offset"}) {
    // "ghost" has no record anywhere, "cache" just the volatile one from above.
    for (const char* name : {"ghost", "cache"}) {
      EXPECT_THAT(get({"action_vpn_gateways"}, concat({action, "=", name})),
                  HasSubstr("Service Action: unknown service"))
          << action;
    }
  }
  // An operation that writes a value could create the missing record, so the test looks for files
  // as well as for the message.
  EXPECT_FALSE(file_exists("/etc/qm-services.d/cache"));
  EXPECT_THAT(list_directory("/etc/qm-services.d"), IsEmpty());
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), IsEmpty());

  // Deleted first, it is gone for the actions after it.
  output_of(split_words("notify_service manual gw openvpn 10.0.0.1 1600 udp /"));
  EXPECT_THAT(get({"action_vpn_gateways"},
                  concat({"delete_service=", GATEWAY, "&disable_service=", GATEWAY})),
              HasSubstr("unknown service"));
  EXPECT_THAT(list_directory("/etc/qm-services.d"), IsEmpty());
  // The deletion took effect, so the selection runs once although the second action was refused.
  // The fourteen requests before it added no call.
  EXPECT_THAT(calls_of("find_and_select_best_gateway"), ElementsAre("true"));
}

TEST_F(GatewayPage, SpeaksGermanAndSparesASmallNode) {
  // With 30000 kB the page asks for one chain of checks; with the fixture's 250000 kB it was
  // three.
  put("/proc/meminfo", "MemTotal: 30000 kB\n");
  set_environment("QM_WEB_LANGUAGE", "de");
  // The template breaks this text over two lines; the catalogue knows it as one.
  EXPECT_THAT(
      get({"action_vpn_gateways"}, "disable_service=ghost"),
      AllOf(HasSubstr("Quelmar scheinen zu fehlen ("), HasSubstr("Zertifikatsverwaltung"),
            HasSubstr("data-age=\"vor %d Minuten getestet\""), HasSubstr("data-chains=\"1\""),
            HasSubstr("Dienst-Aktion: unbekannter Dienst")));
}

// Each expected row has ten fields between bars. The third is the host, where port 1600 is left
// out, 1601 is shown and a missing port reads "?"; the fifth is the distance, the sixth the route
// and the last the actions. B_STATE and C_STATE mark where the active connection can be entered.
TEST_F(GatewayPage, FillsItsTableInTheBrowser) {
  answer("get_main_ip", "192.168.2.50");
  // Disabled; passed but unreachable; the best; one that failed, with an offset.
  const std::string records = R"({
    "d": {"id": "d", "host": "h4", "port": 1600, "disabled": true, "distance": 0.5, "source": "olsr"},
    "a": {"id": "a", "host": "h1", "port": 1600, "status": "yes", "disabled": false, "source": "olsr"},
    "b": {"id": "b", "host": "h2", "port": 1601, "status": "TRUE", "disabled": false, "distance": 0,
          "hop_count": 1, "offset": 0, "wan_speed_upload": 5, "age": 3, "source": "manual", B_STATE
          "traceroute": "10.1.0.1,192.168.0.9,192.168.21.5,192.168.10.6"},
    "c": {"id": "c", "host": "h3", "status": "false", "disabled": false, "distance": 1.5, C_STATE
          "hop_count": 2, "offset": 2, "source": "olsr", "public_ugw_server": "gw1.example.org"}})";
  // Sorted by "etx", the unreachable row a offers no moves; sorted by "manual" it does. The
  // disabled row d can just be enabled in both.
  const std::string moves = "move_service_top move_service_up move_service_down ";
  // In the first round c is active although b is the best, so the change note is due; in the
  // second b is active itself. The offset of c counts in the first round alone: 1.5 and 2 give
  // "(2) 3.50", against 1.50 in the second.
  for (const auto& [sorting, current, rows, is_noted] : {
           std::tuple{"etx", "C_STATE",
                      Strings{"y||h4||0.500000|192.168.2.50,||||enable_service",
                              "y||h1||unreachable|||y||-delete_service disable_service",
                              "n||h2:1601||0.000000|192.168.2.50,192.168.1.5,192.168.10.6|5 kbps / "
                              "? kbps|y|tested 3 minutes ago|" +
                                  moves + "delete_service disable_service",
                              "n|y|h3:?|gw1|(2) 3.50|192.168.2.50,||n||" + moves +
                                  "-delete_service disable_service"},
                      "true"},
           {"manual", "B_STATE",
            Strings{"y||h4||0.50|||||enable_service",
                    "y||h1||unreachable|||y||" + moves + "-delete_service disable_service",
                    "n|y|h2:1601||0.00||5 kbps / ? kbps|y|tested 3 minutes ago|" + moves +
                        "delete_service disable_service",
                    "n||h3:?|gw1|1.50|||n||" + moves + "-delete_service disable_service"},
            "false"},
       }) {
    answer("get_service_sorting", sorting);
    // Fills the mark of the active record; the other mark is removed below, as the records would
    // not be valid JSON with it.
    auto given = replace_all(records, current, R"("connection_state": "active",)");
    const auto shown =
        show_in_browser(replace_all(replace_all(given, "B_STATE", ""), "C_STATE", ""));
    // Leaves the whole test in the first round, before anything is compared.
    if (!shown) GTEST_SKIP() << "There is no browser here.";
    Strings quoted;
    for (const auto& row : rows) quoted.push_back(json_quote(row));
    // The rows are quoted as JSON strings and the output is compared as text, so a fault reported
    // by the script or a table still loading fails the test too.
    EXPECT_EQ(*shown, concat({"{\"rows\":[", join(quoted, ","), "],\"is_noted\":", is_noted,
                              ",\"is_loading\":false,\"faults\":[]}\n"}))
        << sorting;
  }
}

TEST_F(GatewayPage, ShowsTheNewestLogLinesFirst) {
  std::string log;
  for (int line = 1; line <= 31; ++line) log += concat({"<", decimal(line), "\n"});
  put("/var/log/mig-openvpn-connections.log", log);
  EXPECT_THAT(get({"action_vpn_connection_log"}),
              AllOf(HasSubstr(">&lt;31 &lt;30 "), HasSubstr(" &lt;2</textarea>")));
}

// Passes from no certificate through a starting to an active tunnel. Replacements stay in force,
// so each stage adds to the one before.
TEST_F(GatewayPage, TellsTheTunnelsState) {
  EXPECT_THAT(get({"status_mig_openvpn"}), HasSubstr("A certificate is required"));
  EXPECT_THAT(get({"qm_vpn_status_label"}), HasSubstr("Tunnel inactive"));
  EXPECT_THAT(get({"qm_vpn_status_form"}), HasSubstr("value=\"start VPN"));

  answer("get_starting_mig_connections", "a");
  // An empty script exits with 0, which a truth call reads as yes.
  replace("has_mig_openvpn_credentials");
  EXPECT_THAT(get({"status_mig_openvpn"}), HasSubstr("href=\"/base/admin/status/syslog\""));
  EXPECT_THAT(get({"qm_vpn_status_label"}), AllOf(HasSubstr("\"n\""), HasSubstr("starting")));
  EXPECT_THAT(get({"qm_vpn_status_form"}), HasSubstr("value=\"restart VPN"));

  // The answer for starting connections still stands, so this also shows that an active tunnel
  // takes precedence.
  answer("get_active_mig_connections", "a\nb");
  EXPECT_THAT(get({"qm_vpn_status_label"}), AllOf(HasSubstr("\"y\""), HasSubstr("Tunnel active")));
  // In a replacement $1 is the operation and $2 its first argument, so each connection gets a host
  // of its own name.
  replace("get_service_value", "echo host-$2");
  // Answers for connection b alone; a gets its detail from the real library, and the line shows
  // none for it.
  answer("get_service_detail b", HOSTILE);
  EXPECT_THAT(get({"status_mig_openvpn"}),
              EndsWith(concat({"Active VPN-Tunnel: host-a, host-b (via ", HOSTILE_ESCAPED, ")"})));
}

}  // namespace
}  // namespace qm
