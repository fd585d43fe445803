#include "tests/web/page_test.h"

namespace qm {
namespace {

using ::testing::AllOf;

class StatusPage : public PageTest {
 protected:
  StatusPage() {
    answer("get_qm_firmware_version", "1.2-3");
    // The chip's name is in angle brackets so that the page has something to escape.
    stand_in("ubus", R"(echo '{"system": "<chip>"}')");
  }
};

TEST_F(StatusPage, ShowsTheRowsOfInstalledModules) {
  // The fixture's 250000 kB are about 244 MB, shown as 256 MB. No module is installed yet, so no
  // section for neighbours may appear.
  auto page = get({"status_overview"});
  EXPECT_THAT(
      page, AllOf(HasSubstr("<h2> Quelmar Firmware version 1.2-3 </h2>"),
                  HasSubstr("Model: &lt;chip&gt;<br>Memory: 256 MB"), Not(HasSubstr("quelmar.css")),
                  Not(HasSubstr("32 Megabyte")), Not(HasSubstr("neighbor_olsr2_section"))));

  // Installed but not enabled: the section appears and points to the module page. 28000 kB are
  // about 27 MB, which counts as 32 and brings up the note on small nodes.
  install("qm-olsr2");
  uci_set("qm-core.settings.qm_id", "2.7");
  put("/proc/meminfo", "MemTotal: 28000 kB\n");
  EXPECT_THAT(get({"status_overview"}),
              AllOf(HasSubstr("-- AP 2.7"), HasSubstr("32 Megabyte"),
                    HasSubstr("id=\"neighbor_olsr2_section\"> disabled (see <a "
                              "href=\"/base/quelmar/basis/module\">")));

  uci_add_list("qm-core.modules.enabled", "qm-olsr2");
  // Replaces the question for this one function; questions for others still reach the library.
  replace("is_function_available get_client_cn");
  answer("get_client_cn", HOSTILE);
  set_environment("QM_WEB_LANGUAGE", "de");
  EXPECT_THAT(get({"status_overview"}),
              AllOf(HasSubstr(concat({"-- CN ", HOSTILE_ESCAPED, " </h2>"})),
                    HasSubstr("data-fragment=\"neighbors_olsr2\""),
                    HasSubstr("Arbeitsspeicher: 32 MB"), HasSubstr("<td>Networks:")));
}

// The interfaces wan and wan6 share the device eth1 and must give one row. The zone lan has an
// interface that is down, so its table is left out.
TEST_F(StatusPage, ListsEachActiveDeviceOnce) {
  answer("get_zone_interfaces wan", "wan\nwan6");
  answer("get_zone_interfaces lan", "lan");
  // $2 is the interface; the test fails for lan alone.
  replace("is_interface_up", R"([ "$2" != lan ])");
  answer("get_device_of_interface", "eth1");
  stand_in("ip",
           R"(echo '[{"address": "02:00", "addr_info": [{"family": "inet", "local": "10.0.0.1"},
    {"family": "inet6", "local": "fe80::1"}, {"family": "inet", "local": "10.0.0.2"}]}]')");
  EXPECT_THAT(get({"status_network"}),
              AllOf(HasSubstr("network_table_wan"), Not(HasSubstr("LOCAL")),
                    HasSubstr("</tr> <tr> <td>eth1</td> <td>10.0.0.1<br>10.0.0.2<br></td> "
                              "<td>fe80::1<br></td> <td>02:00</td> </tr> </table>")));
  // The device is queried once, although two interfaces lead to it.
  EXPECT_THAT(calls(), ElementsAre("ip -json address show dev eth1"));
}

TEST_F(StatusPage, ShowsWholeNeighbourLinesAsText) {
  // The first line has the six fields that a row needs. The second has five and is left out; the
  // third carries markup in place of its address.
  answer("get_olsr_neighbours", "10.0.0.1 <b> 1 2 3 4\n10.0.0.2 short 1 2 3\n\"><i> eth0 1 2 3 4");
  EXPECT_THAT(
      get({"status_neighbors"}),
      AllOf(HasSubstr("<a href=\"http://10.0.0.1/\">10.0.0.1</a></td> <td>&lt;b&gt;</td>"),
            Not(HasSubstr("short")), Not(HasSubstr("<i>")), HasSubstr("/?ip=192.168.39.127")));

  install("qm-olsr2");
  // Even when the operation fails, the page still offers the links to the radios.
  replace("get_olsr2_neighbours", "exit 3");
  put("/etc/config/wireless", "config wifi-device radio1\n");
  EXPECT_THAT(get({"status_neighbors_olsr2"}),
              HasSubstr("<a href=\"/base/quelmar/basis/network/radio1\">wifi peer</a>"));
}

TEST_F(StatusPage, SortsTheModulesByTheirState) {
  EXPECT_THAT(get({"status_modules"}), EndsWith("\r\n\r\nNo additional modules are installed."));
  install("qm-olsr2");
  install("qm-openvpn");
  // The two names stand in one quoted list entry, and the page still separates them: its link
  // joins them by a comma. The module qm-openvpn is installed but not listed as enabled, so it
  // counts as disabled.
  put("/etc/config/qm-core",
      "config modules modules\nlist enabled qm-olsr2\nlist installed 'qm-usergw qm-goodies'\n");
  EXPECT_THAT(
      get({"status_modules"}),
      AllOf(HasSubstr("Active: qm-olsr2<br> Disabled: qm-openvpn<br>"),
            HasSubstr(concat({"module?install=qm-usergw,qm-goodies&amp;token=", SESSION_TOKEN})),
            Not(HasSubstr("No additional"))));
  // Anyone may ask, but only the operator's page learns the token.
  set_environment("QM_WEB_SESSION_TOKEN", "");
  // The quote directly after the names shows that no token follows.
  EXPECT_THAT(get({"status_modules"}), HasSubstr("module?install=qm-usergw,qm-goodies\""));
}

TEST_F(StatusPage, TellsOfIssuesAndUpdates) {
  // An empty replacement stands for "nothing to report" in a text call, but for yes in a truth
  // call, so the second operation needs `false`.
  replace("get_potential_error_messages");
  replace("has_flash_or_filesystem_error_indicators", "false");
  replace("get_qm_firmware_version_latest_stable_if_outdated");
  EXPECT_THAT(get({"status_issues"}), EndsWith("\r\n\r\nThere seem to be no issues."));
  EXPECT_THAT(get({"status_firmware_update_info"}), EndsWith("seems to be up-to-date."));

  // The page asks with the argument 30, and this narrower answer wins over the empty one above.
  answer("get_potential_error_messages 30", HOSTILE);
  replace("has_flash_or_filesystem_error_indicators");
  EXPECT_THAT(get({"status_issues"}),
              AllOf(HasSubstr(concat({"title=\"", HOSTILE_ESCAPED, "\""})),
                    HasSubstr("(<a href=\"mailto:support@"), EndsWith("damaged filesystem.")));

  answer("get_qm_firmware_version_latest_stable_if_outdated", HOSTILE);
  // An address that is not a web address gives no link: the answer ends with the version itself.
  answer("get_qm_firmware_upgrade_image_url", "javascript:alert(1)");
  EXPECT_THAT(get({"status_firmware_update_info"}), EndsWith(HOSTILE_ESCAPED));
  // Now the link appears, with the quote in the address escaped so that it cannot end the
  // attribute.
  answer("get_qm_firmware_upgrade_image_url", "https://a.example/\"x");
  EXPECT_THAT(get({"status_firmware_update_info"}),
              EndsWith("(<a href=\"https://a.example/&quot;x\">Download Image</a>)"));
}

}  // namespace
}  // namespace qm
