/*
 * Sends requests to the page handlers and checks both the HTML or headers that come back and what
 * happened on the node: staged and applied configuration, queued tasks and recorded calls. The
 * configuration is written into files first, and operations with effects outside them are swapped
 * by replace() or answer(). Several tests send a row of requests to the same node, so a later
 * expectation also counts what the earlier requests did, and the order of the requests matters.
 */
#include "tests/web/page_test.h"

namespace qm {
namespace {

using ::testing::AllOf;

using BasePage = PageTest;

// The page sets the ID itself when the browser's address survives the change. Otherwise it answers
// with a redirect to the new address and leaves the change to a delayed call.
TEST_F(BasePage, ChangesTheNodeIdAtOnceOrAfterTheRedirect) {
  replace("set_quelmar_id");
  replace("run_delayed_in_background");
  // The page lists the interfaces of the zone qm_mesh, here a and b; lan is in the network file
  // but not in the zone. The interface b has no device or address, and its row must still appear.
  put("/etc/config/firewall", "config zone\noption name qm_mesh\noption network 'a b'\n");
  put("/etc/config/network",
      "config interface a\noption proto static\noption ifname eth2\noption ipaddr 1.2.3.4\n"
      "config interface b\noption proto static\nconfig interface lan\n");
  EXPECT_THAT(
      get({"action_network"}, "new_quelmar_id=7"),
      AllOf(HasSubstr("changed successfully"), HasSubstr("a (device eth2)</td><td>1.2.3.4 /"),
            HasSubstr("b (device )"), Not(HasSubstr("lan (device"))));

  set_environment("HTTP_HOST", "192.168.39.127");
  set_environment("REQUEST_URI", "/base/page?x=1");
  EXPECT_THAT(post({"action_network", "quelmar_id"}, {{"new_quelmar_id", "2.5", {}}}),
              AllOf(HasSubstr("Status: 302"),
                    HasSubstr("Location: https://192.168.2.5/base/page?x=1\r\n")));

  // The second network would get 192.168.260.1.
  for (const char* query : {"new_quelmar_id=250.1", "new_quelmar_id=0.5"}) {
    EXPECT_THAT(get({"action_network"}, query), HasSubstr("ID is invalid"));
  }
  // The short form 7 is completed to 1.7. The ID 2.5 is missing here because it went only to the
  // delayed call, and the invalid ones reached neither.
  EXPECT_THAT(calls_of("set_quelmar_id"), ElementsAre("1.7"));
  EXPECT_THAT(calls_of("run_delayed_in_background"), ElementsAre("1|set_quelmar_id|2.5"));

  // Back at an address outside the mesh the page calls the operation directly again, so it can
  // report that the operation failed.
  set_environment("HTTP_HOST", "172.16.0.1");
  replace("set_quelmar_id", "false");
  EXPECT_THAT(get({"action_network"}, "new_quelmar_id=7"), HasSubstr("ID is invalid"));
}

TEST_F(BasePage, RefusesWhatAnotherSiteOrABrokenClientSends) {
  // The escape %00 decodes to a zero byte, which is refused with the whole request.
  EXPECT_THAT(get({"action_network"}, "new_quelmar_id=7%00"), HasSubstr("Status: 400"));
  // The value alone fills the limit, so the form around it exceeds it.
  EXPECT_THAT(post({"action_report"}, {{"generate", std::string(REQUEST_LIMIT_BYTES, 'x'), {}}}),
              HasSubstr("Status: 400"));
  // What is no action does not even look at a parameter.
  EXPECT_THAT(get({"get_report_timestamp"}, "x=%00"), EndsWith("\r\n\r\nnull"));
  // Stays set for the rest of the test: changes are refused, but the plain view at the end is
  // still served.
  set_environment("HTTP_SEC_FETCH_SITE", "cross-site");
  EXPECT_THAT(get({"action_modules"}, "remove=qm-olsr2"), HasSubstr("Status: 403"));
  EXPECT_THAT(post({"action_report"}, {{"generate", "", {}}}), HasSubstr("Status: 403"));
  EXPECT_FALSE(file_exists("/records/operations"));

  EXPECT_THAT(get({"action_settings"}), HasSubstr("Service settings"));
  EXPECT_THAT(applied(), IsEmpty());
}

// Each row pairs a handler with a query that asks it for a change. The refusal must come before
// the handler acts, so nothing may be recorded or applied after all the rows.
TEST_F(BasePage, ChangesNothingForARequestWithoutTheLoginsToken) {
  const struct {
    const char* handler;
    const char* query;
  } changes[] = {
      {"action_network", "new_quelmar_id=7"},
      {"action_modules", "remove=qm-olsr2"},
      {"action_settings", "save&use_olsrd_ntp=1"},
      {"action_portmapping", "qm_mesh=Add&src_dport=80"},
      {"action_report", "generate"},
      {"action_vpn_gateways", "disable_service=gw_a"},
      {"action_qm_openvpn", "restartvpn=true"},
  };
  const char* wrong_token = "0f1e2d3c4b5a69788796a5b4c3d2e1f1";
  for (const auto& change : changes) {
    // The tokens range from an empty one to a full row of hexadecimal digits.
    for (const char* token : {"", wrong_token, "0f1e", "x"}) {
      sent_token = token;
      EXPECT_THAT(get({change.handler}, change.query),
                  AllOf(HasSubstr("Status: 403"), HasSubstr("token of your login")))
          << change.handler << " " << token;
    }
    // Without a login nothing is the token, not even an empty one.
    set_environment("QM_WEB_SESSION_TOKEN", "");
    sent_token = "";
    EXPECT_THAT(post({change.handler}, {{"token", "", {}}}), HasSubstr("Status: 403"));
    // Restored for the next row, which must again fail because of the token it sends and not
    // because there is no login.
    set_environment("QM_WEB_SESSION_TOKEN", SESSION_TOKEN);
  }
  EXPECT_FALSE(file_exists("/records/operations"));
  EXPECT_THAT(applied(), IsEmpty());

  // A plain view needs none.
  EXPECT_THAT(get({"action_network"}),
              AllOf(HasSubstr("Quelmar-ID / Network ID"),
                    HasSubstr(concat({"name=\"token\" value=\"", SESSION_TOKEN, "\""}))));
}

TEST_F(BasePage, HandsNoProgramTheLogin) {
  // A program that the page waits for notes its environment and the page's own, as the kernel
  // shows it to every program; the package work that the page leaves running notes its own.
  use_host_programs({"env", "mv", "tr"});
  // PPID is the page's own process. The kernel separates the entries with zero bytes, and tr turns
  // them into lines that can be searched.
  replace("get_qm_modules", R"(env >"$IPKG_INSTROOT/records/waited"
tr '\0' '\n' <"/proc/$PPID/environ" >"$IPKG_INSTROOT/records/page")");
  // The record is written under another name and then moved, so the wait below cannot see it half
  // written.
  replace("redirect_to_opkg_quelmar_logfile",
          R"(env >"$IPKG_INSTROOT/records/new" && mv "$IPKG_INSTROOT/records/new" \
  "$IPKG_INSTROOT/records/detached")");
  set_environment("HTTP_COOKIE", "sysauth=5f1614913532587f6941e2f559b5d72f");
  set_environment("QM_WEB_LANGUAGE", "en");
  // The browser comes from the page of an action link, and follows another.
  const auto token = concat({"&token=", SESSION_TOKEN});
  // The token stands in both addresses as well as in the session variable, so clearing that
  // variable alone would not be enough.
  set_environment("HTTP_REFERER", "https://172.16.0.1/base/page?install=qm-olsr2" + token);
  set_environment("REQUEST_URI", "/base/page?remove=qm-olsr2" + token);
  EXPECT_THAT(get({"action_modules"}, "remove=qm-olsr2"), HasSubstr("Removing modules in"));
  // The page answers before the package work has run, so the record may appear later than the
  // answer.
  eventually([] { return file_exists("/records/detached"); });

  for (const char* record : {"waited", "page", "detached"}) {
    EXPECT_THAT(read_text(concat({"/records/", record})),
                AllOf(Not(HasSubstr(SESSION_TOKEN)), Not(HasSubstr("sysauth"))))
        << record;
  }
  // Only the token is cut out of the addresses; the rest of each, the language and the root
  // directory must still reach the programs.
  const Strings kept{"QUERY_STRING=remove=qm-olsr2", "REQUEST_URI=/base/page?remove=qm-olsr2",
                     "HTTP_REFERER=https://172.16.0.1/base/page?install=qm-olsr2",
                     "QM_WEB_LANGUAGE=en",
                     concat({"IPKG_INSTROOT=", environment_value("IPKG_INSTROOT")})};
  // The page's own block is checked only for the absence of the login, not for these entries.
  for (const char* record : {"waited", "detached"}) {
    EXPECT_THAT(read_lines(concat({"/records/", record})), ::testing::IsSupersetOf(kept)) << record;
  }
}

TEST_F(BasePage, StartsPackageWorkAndSavesOnlyWhatChanged) {
  install("qm-olsr2");
  install("qm-openvpn");
  // One module is enabled and two are installed, while the list below names a third that is not
  // installed. The page has to tell these states apart.
  uci_add_list("qm-core.modules.enabled", "qm-olsr2");
  for (const char* operation : {"redirect_to_opkg_quelmar_logfile", "has_quelmar_dns",
                                "set_configured_quelmar_opkg_repository_url"}) {
    replace(operation);
  }
  answer("get_qm_modules", "qm-openvpn\nqm-olsr2\nqm-other");
  answer("get_default_quelmar_opkg_repository_base_url", "https://default");
  // Differs from the default, so the page must preselect the custom choice.
  answer("get_configured_quelmar_opkg_repository_base_url", "https://own");
  // Would close the text area early if the log were put into the page without escaping.
  put("/var/log/opkg_quelmar.log", "</textarea>\n");

  // Names that are not in the list of modules are dropped: QM_X leaves qm-olsr2 as the only one to
  // install, and X leaves nothing to remove, so no removal is announced.
  EXPECT_THAT(get({"action_modules"}, "install=qm-olsr2,QM_X&remove=X"),
              AllOf(HasSubstr("Installing modules in"), Not(HasSubstr("Removing modules in")),
                    HasSubstr(concat({"?remove=qm-olsr2&amp;token=", SESSION_TOKEN, "\""})),
                    HasSubstr(concat({"?install=qm-other&amp;token=", SESSION_TOKEN, "\""})),
                    HasSubstr("value=\"custom\" checked"), HasSubstr(">&lt;/textarea&gt;<")));
  // The work runs in the background, so its record has to be waited for.
  EXPECT_THAT(awaited_calls_of("redirect_to_opkg_quelmar_logfile"),
              ElementsAre("install_from_quelmar_repository|qm-olsr2"));

  get({"action_modules"},
      "save&qm-olsr2_enabled=1&repository_url=custom&repository_url_custom=https://own");
  // The form repeats the present state, with the same module enabled and the same URL, so there is
  // nothing to apply.
  EXPECT_THAT(applied(), IsEmpty());
  get({"action_modules"},
      "save&qm-openvpn_enabled=1&qm-other_enabled=1&repository_url=https://default");
  // The ticked boxes replace the old list: qm-olsr2 was not ticked and goes, and qm-other is not
  // installed and does not get in.
  EXPECT_EQ(uci_get("qm-core.modules.enabled"), "qm-openvpn");
  // A single call shows that saving the unchanged URL before did not set it again.
  EXPECT_THAT(calls_of("set_configured_quelmar_opkg_repository_url"),
              ElementsAre("https://default"));
  // A form without the choice asks for no URL at all, rather than for an empty one.
  get({"action_modules"}, "save");
  EXPECT_THAT(read_lines("/records/operations"),
              Contains("set_configured_quelmar_opkg_repository_url|"));
}

TEST_F(BasePage, SavesTheSettings) {
  uci_set("qm-core.settings.use_olsrd_dns", "off");
  EXPECT_THAT(get({"action_settings"}),
              AllOf(HasSubstr("use_olsrd_dns\" value=\"1\" checked"), Not(HasSubstr("POE")),
                    HasSubstr("\"etx\" selected")));
  // The plain view applies the change made at the start of this test; where no change is waiting,
  // as in an earlier test, the same view applies nothing.
  EXPECT_THAT(applied(), ElementsAre("qm-core"));
  // A forged field cannot make a device grow a PoE switch.
  EXPECT_THAT(get({"action_settings"}, "has_poe_passthrough=1&poe_passthrough=1"),
              HasSubstr("Service settings"));
  // Neither the file nor a staged change may exist, as this node has no such switch in its
  // configuration.
  EXPECT_FALSE(file_exists("/etc/config/system") || uci_has_changes("system"));

  // With this section the same two fields do take effect, and the value goes from 0 to a ticked
  // box.
  put("/etc/config/system", "config gpio_switch poe_passthrough\noption value 0\n");
  EXPECT_THAT(
      get({"action_settings"},
          "save&use_olsrd_ntp=1&services_sorting=hop&has_poe_passthrough=1&poe_passthrough=1"),
      AllOf(HasSubstr("use_olsrd_dns\" value=\"1\" >"), HasSubstr("\"hop\" selected"),
            HasSubstr("\"poe_passthrough\" value=\"1\" checked")));
  // A browser sends nothing for an empty box, so the missing use_olsrd_dns is saved as an explicit
  // 0.
  EXPECT_THAT(read_text("/etc/config/qm-core"),
              AllOf(HasSubstr("use_olsrd_dns '0'"), HasSubstr("use_olsrd_ntp '1'")));
  EXPECT_THAT(applied(), Contains("system"));
}

TEST_F(BasePage, AddsAndDeletesForwardingsAndNothingElse) {
  // Holds one forwarding and one section of another type, which the deletion must not touch.
  put("/etc/config/firewall", "config zone lan\nconfig redirect old\noption src wan\n");
  // The address is escaped only where it is shown; the store below keeps it exactly as sent.
  const auto page = post({"action_portmapping"}, {{"qm_mesh", "Add", {}},
                                                  {"src_dport", "80", {}},
                                                  {"dest_ip", HOSTILE, {}},
                                                  {"dest_port", "8080", {}}});
  EXPECT_THAT(page, AllOf(HasSubstr(HOSTILE_ESCAPED), Not(HasSubstr("OpenVPN tunnel"))));
  // The form gives the zone, ports and address. The page adds the destination zone, both protocols
  // and the target, and builds the name from zone and port: qm_mesh and 80 give qm_mesh-80.
  EXPECT_TRUE(find_first_uci_section("firewall", "redirect",
                                     {{"src", "qm_mesh"},
                                      {"dest", "lan"},
                                      {"proto", "tcp udp"},
                                      {"src_dport", "80"},
                                      {"dest_ip", HOSTILE},
                                      {"dest_port", "8080"},
                                      {"target", "DNAT"},
                                      {"name", "qm_mesh-80"}}));

  get({"action_portmapping"}, "wan_del_section=lan");
  get({"action_portmapping"}, "wan_del_section=old.src");
  // The one entry comes from the forwarding added above. Neither the zone lan nor the option path
  // old.src names a forwarding, so both requests changed nothing.
  EXPECT_THAT(applied(), ElementsAre("firewall"));
  get({"action_portmapping"}, "wan_del_section=old&wan=Add&src_dport=1");
  // Of the three sections, old is gone, and the wan entry asked for in the same request was not
  // added. The zone and the first forwarding remain.
  EXPECT_EQ(uci_sections("firewall").size(), 2U);
  EXPECT_FALSE(uci_find("firewall.old") || uci_has_changes("firewall"));

  // A line end would forge a line of the store's own; the page says why and stages nothing.
  EXPECT_THAT(post({"action_portmapping"}, {{"wan", "Add", {}}, {"dest_ip", "a\nb", {}}}),
              HasSubstr("holds a line break or another control character"));
  // A change left staged here would be written along with the next one that succeeds.
  EXPECT_FALSE(uci_has_changes("firewall"));
}

TEST_F(BasePage, OffersTheTunnelsPortsOnlyWhenTheCertificateHasSome) {
  install("qm-certificates");
  install("qm-openvpn");
  // The tunnel has a name but no range of ports yet, so its form appears without the hint.
  answer("get_client_cn", "stranger");
  EXPECT_THAT(get({"action_portmapping"}),
              AllOf(HasSubstr("OpenVPN tunnel"), Not(HasSubstr("Based on your"))));
  // The two ends are separated by a tab. The lower one also becomes the preset value of the field.
  answer("get_mig_port_forward_range", "10010\t10019");
  EXPECT_THAT(get({"action_portmapping"}),
              AllOf(HasSubstr("(stranger), the ports from 10010 to 10019"),
                    HasSubstr("value=\"10010\" min=\"10010\" max=\"10019\"")));
}

TEST_F(BasePage, QueuesDownloadsAndDeletesTheReport) {
  EXPECT_THAT(get({"get_report_timestamp"}), EndsWith("\r\n\r\nnull"));
  // There is no archive to download yet, so the request shows the page and still queues the
  // report.
  EXPECT_THAT(get({"action_report"}, "download&generate"), HasSubstr("Report Generator"));
  EXPECT_THAT(pending_tasks(), ElementsAre("qm-function generate_report"));

  // The length is given because the text holds a zero byte, where the string would otherwise end.
  // The line ends in it look like the end of a header and must arrive as part of the body.
  const std::string archive("\x1f\0\r\n\r\n ", 7);
  put("/tmp/qm_report.tar.gz", archive);
  // The time is 2021-02-26 09:11:21 in UTC, which gives 2021-02-26_0911 in the file name below.
  set_modified("/tmp/qm_report.tar.gz", WallTime(Seconds(1614330681)));
  EXPECT_THAT(get({"get_report_timestamp"}), EndsWith("\r\n\r\n1614330681"));
  // When both are asked for, the answer is the archive.
  EXPECT_THAT(get({"action_report"}, "download&delete"),
              EndsWith("-2021-02-26_0911.tar.gz\"\r\n\r\n" + archive));
  get({"action_report"}, "delete");
  EXPECT_FALSE(file_exists("/tmp/qm_report.tar.gz"));
}

TEST_F(BasePage, ScansAndJoinsANetwork) {
  stand_in("env");
  // The networks one and two belong to radio0. The network other belongs to radio1 and must
  // survive whatever is done to radio0.
  put("/etc/config/wireless",
      "config wifi-device radio0\noption channel 1\noption chanlist 1-5\n"
      "config wifi-iface\noption device radio0\noption ssid one\noption encryption psk2\n"
      "config wifi-iface\noption device radio0\noption ssid two\n"
      "config wifi-iface\noption device radio1\noption ssid other\n");
  // The fields are separated by tabs, so a name may hold a space. The weakest network comes first
  // here, but the page must show the strongest first.
  answer("get_potential_quelmar_scan_results_for_device",
         concat({"-84\t1\t9\tweak\n-83\t1\t27\tfair one\n-77\t6\t33\t", HOSTILE}));
  const auto page = get({"action_network", "radio0"});
  // The colors go with the signal: green for -77, orange for -83 and red for -84, so the last two
  // lie on either side of a limit.
  EXPECT_THAT(page, ::testing::ContainsRegex("one<.*two<.*#00FF00.*#F88017.*fair one.*#F70D1A"));
  EXPECT_THAT(page, HasSubstr(concat({"value=\"", HOSTILE_ESCAPED, "\">", HOSTILE_ESCAPED})));
  EXPECT_THAT(get({"action_network", "radio9"}), HasSubstr("Status: 404"));

  // Forgets the calls made for the scan, so that the checks at the end see only those of the join.
  clear_records();
  EXPECT_THAT(post({"action_network", "radio0"}, {{"new_client_ssid", HOSTILE, {}}}),
              AllOf(HasSubstr(concat({"(SSID): ", HOSTILE_ESCAPED})),
                    HasSubstr(concat({"bold\">", HOSTILE_ESCAPED, "</p> </section>"}))));
  // Joining turns the radio's first interface into a client on any channel and removes its other
  // interface. The old encryption goes too, and the interface of the other radio stays.
  EXPECT_THAT(
      read_text("/etc/config/wireless"),
      AllOf(HasSubstr("channel 'auto'"), HasSubstr("mode 'sta'"), HasSubstr("other"),
            HasSubstr("encryption 'none'"), Not(HasSubstr("chanlist")), Not(HasSubstr("two"))));
  EXPECT_EQ(uci_get("wireless.@wifi-iface[0].ssid"), HOSTILE);
  // With -i the command starts with an empty environment, so it gets nothing of the request's.
  EXPECT_THAT(calls(), ElementsAre("env -i ubus call network reload"));
  EXPECT_FALSE(file_exists("/records/operations"));
}

// Each of these values would end its line in a configuration and begin one of the sender's
// choosing.
TEST_F(BasePage, RefusesAValueThatCannotStandOnOneLine) {
  stand_in("env");
  // The old name shows at the end whether a refused request changed anything.
  put("/etc/config/wireless",
      "config wifi-device radio0\nconfig wifi-iface\noption device radio0\noption ssid one\n");
  put("/etc/config/firewall", "config zone lan\n");
  replace("set_configured_quelmar_opkg_repository_url");
  answer("get_qm_modules", "");
  const FormField add{"qm_mesh", "Add", {}};
  // The values cover a line feed, an escape character, a carriage return, a tab and a delete
  // character, in fields of three different handlers.
  const struct {
    Strings handler;
    FormFields form;
  } cases[] = {
      {{"action_network", "radio0"}, {{"new_client_ssid", "mesh\noption mode ap", {}}}},
      {{"action_network", "radio0"}, {{"new_client_ssid", "mesh\x1b[2J", {}}}},
      {{"action_portmapping"},
       {add, {"src_dport", "80", {}}, {"dest_ip", "10.0.0.1\noption target ACCEPT", {}}}},
      {{"action_portmapping"}, {add, {"src_dport", "80\r", {}}, {"dest_ip", "10.0.0.1", {}}}},
      {{"action_portmapping"}, {add, {"dest_ip", "10.0.0.1", {}}, {"dest_port", "8\t0", {}}}},
      {{"action_modules"},
       {{"save", "", {}},
        {"repository_url", "custom", {}},
        {"repository_url_custom", "https://evil\noption check_signature 0", {}}}},
      {{"action_modules"}, {{"save", "", {}}, {"repository_url", "https://evil\x7f", {}}}},
  };
  for (const auto& [handler, form] : cases) {
    EXPECT_THAT(post(handler, form), HasSubstr("holds a line break or another control character"))
        << form.back().value;
  }
  EXPECT_EQ(uci_get("wireless.@wifi-iface[0].ssid"), "one");
  EXPECT_TRUE(uci_sections("firewall", "redirect").empty());
  // The check must come before the first field is staged; in some forms a valid field stands ahead
  // of the bad one.
  EXPECT_FALSE(uci_has_changes("wireless") || uci_has_changes("firewall"));
  EXPECT_THAT(calls_of("set_configured_quelmar_opkg_repository_url"), IsEmpty());
  EXPECT_THAT(calls(), IsEmpty());
}

}  // namespace
}  // namespace qm
