// Announcements, the trusted list, expiry and the jobs that drive them.
#include "services/service_intake.h"

#include <utility>

#include "runtime/task_queue.h"
#include "tests/services/services_test.h"

namespace qm {
namespace {

using ::testing::_;

constexpr std::string_view GATEWAY = "gw_openvpn_192_168_0_246_1600_udp";
constexpr std::string_view INTAKE = "qm-function update_olsr_services";

class IntakeTest : public ServicesTest {
 protected:
  IntakeTest() { stand_in("ip"); }

  /// Serves the text for URLs of the scheme, and fails for all others.
  static void serve(std::string_view scheme, std::string_view text) {
    put(concat({"/www/", scheme}), text);
    stand_in("wget", R"(cat "$IPKG_INSTROOT/www/${4%%:*}" 2>/dev/null)");
  }
};

TEST(Announcement, IsSplitIntoItsFields) {
  const char* const cases[][2] = {
      {"dns://192.168.10.4:53|udp|dns \t\t#192.168.10.4", "dns,dns,192.168.10.4,53,udp,/,"},
      {"http://192.168.0.15:8080|tcp|ugw upload:3  ping:108    #192.168.2.15",
       "gw,openvpn,192.168.0.15,1600,udp,/,upload:3  ping:108"},
      {"http://h:8080/x|tcp|gw\t# my own service", "gw,openvpn,h,1600,udp,/x,"},
      {"http://h:8081|tcp|ugw #1", "ugw,http,h,8081,tcp,/,"},
      {"http://h:8080|udp|gw #1", "gw,http,h,8080,udp,/,"},
      {"http://h:8080/a/b|tcp|dns a#b|more #1", "dns,http,h,8080,tcp,/a,a#b"},
  };
  for (const auto& [line, fields] : cases) {
    const auto service = parse_announcement(line);
    EXPECT_EQ(replace_all(to_text(service), "\t", ","), fields);
    EXPECT_TRUE(is_well_formed(service)) << line;
  }
}

TEST(Announcement, CannotCarryADirective) {
  for (const auto& line :
       Strings{"dns://:53|udp|dns", "dns://h|udp|dns", "dns://h:53|udp|", "dns://h:53||dns",
               "h:53|udp|dns", "dns:///bank.example/6.6.6.6:53|udp|dns",
               "dns://1.2.3.4@eth0:53|udp|dns", "dns://1.2.3.999:53|udp|dns", "dns://-h:53|udp|dns",
               "dns://h\rup x:53|udp|dns", "dns://h:53x|udp|dns", "dns://h:+53|udp|dns",
               "dns://h:65536|udp|dns", "openvpn://h:1600|udp\rup /bin/sh|gw",
               "openvpn://h:1600/a b|udp|gw", "openvpn://h:1600|udp|gw a\rhost evil",
               "dns://" + std::string(250, 'h') + ":53|udp|dns"}) {
    EXPECT_FALSE(is_well_formed(parse_announcement(line))) << line;
  }
}

TEST(Announcement, NamesAHostByAnAddressOrAHostName) {
  for (const char* host : {"192.168.0.246", "gw-1.example", "a", "1a.b2"}) {
    EXPECT_TRUE(is_well_formed(parse_announcement(concat({"dns://", host, ":53|udp|dns"}))))
        << host;
  }
  // The first would name the record of 192.168.0.246.
  for (const char* host : {"192_168_0_246", "gw_1.example", "a..b", ".a", "a.", "a.-b", "-a",
                           "1.2.3", "a/b", "a@b", "a b"}) {
    const auto line = concat({"dns://", host, ":53|udp|dns"});
    EXPECT_FALSE(is_well_formed(parse_announcement(line))) << line;
  }
}

TEST_F(IntakeTest, AnAddressSpeltAsAHostNameAddsNoRecord) {
  // The resolver reads each of these hosts as an address: the gateway that the operator disabled,
  // or the loopback.
  put_service(GATEWAY, "host 192.168.0.246, port 1600, protocol udp, service gw, disabled 1");
  put(SERVICES_FILE,
      "openvpn://0xc0a800f6:1600|udp|gw\t#192.168.9.9\n"
      "openvpn://0xc0.0xa8.0.0xf6:1600|udp|gw\t#192.168.9.9\n"
      "dns://0x7f000001:53|udp|dns\t#192.168.9.9\n"
      "dns://0x7f.0.0.1:53|udp|dns\t#192.168.9.9\n"
      "dns://127.0.0.0x1:53|udp|dns\t#192.168.9.9\n");
  output_of({"update_olsr_services"});
  EXPECT_THAT(records(), ElementsAre(GATEWAY));
  EXPECT_EQ(log().size(), 5U);
  EXPECT_THAT(log(), Each(HasSubstr("Skipping a malformed service description")));
}

TEST_F(IntakeTest, TheOperatorAddsAServiceOrGetsAFailure) {
  for (const char* fields : {"gw,openvpn,h,1600,udp", "gw,openvpn,h,1600,udp,/,a,b",
                             "gw,openvpn,,1600,udp,/,a", "gw,openvpn,h 1,1600,udp,/"}) {
    EXPECT_EQ(call(split(concat({"notify_service,manual,", fields}), ',')).status, 1) << fields;
  }
  EXPECT_THAT(records(), IsEmpty());

  EXPECT_EQ(output_of(split_words("notify_service manual gw openvpn 192.168.0.246 1600 udp /")),
            concat({GATEWAY, "\n"}));
  EXPECT_EQ(values_of(GATEWAY, "source details timestamp distance"), "manual||60|");
  EXPECT_EQ(
      output_of({"notify_services", "manual"}, "proxy-gw  x\tfd00::1 1 udp6 /relay a:1  b:2\n"),
      "proxy_gw_x_fd00__1_1_udp6_relay\n");
  EXPECT_EQ(values_of("proxy_gw_x_fd00__1_1_udp6_relay", "details"), "a:1  b:2");
}

TEST_F(IntakeTest, AnnouncementsBecomeRecordsAndLeaveTheFlashAloneAfterwards) {
  output_of({"update_olsr_services"});
  EXPECT_THAT(applied(), IsEmpty());

  put_service(GATEWAY, "offset 2, priority 7");
  put("/tmp/olsr_routes.cache", "192.168.0.246\t192.168.1.1\t3\t4.250\teth2\n");
  put(SERVICES_FILE,
      "### comment\n\n"
      "openvpn://192.168.0.246:1600|udp|gw upload:2\t\t#192.168.0.246\n"
      "openvpn://192.168.0.246:1600|udp|gw upload:1\t\t#192.168.0.246\n"
      "dns://bad host:53|udp|dns\t\t#192.168.6.6\n"
      "dns://a.b:53|udp|dns\t\t#192.168.1.1\n");
  output_of({"update_olsr_services"});
  EXPECT_THAT(records(), ElementsAre("dns_dns_a_b_53_udp", GATEWAY));
  EXPECT_EQ(read_text(flash_file(GATEWAY)),
            "host 192.168.0.246\noffset 2\npath /\nport 1600\npriority 7\nprotocol udp\n"
            "scheme openvpn\nservice gw\nsource olsr\n");
  EXPECT_EQ(read_text(memory_file(GATEWAY)),
            "details upload:2\ndistance 4.250\nhop_count 3\ntimestamp 60\n");
  EXPECT_THAT(log(), ElementsAre(HasSubstr("bad host")));
  EXPECT_THAT(applied(), ElementsAre("qm-core"));
  EXPECT_EQ(split_lines(output_of({"get_olsr_services", "dns"})).size(), 1U);

  put("/tmp/olsr_routes.cache", "");
  set_uptime(Minutes(75));
  set_modified("/etc/qm-services.d", WallTime());
  output_of({"update_olsr_services"});
  EXPECT_EQ(values_of(GATEWAY, "timestamp distance"), "75|4.250");
  EXPECT_EQ(file_status("/etc/qm-services.d")->modified, WallTime());
}

TEST_F(IntakeTest, AnnouncedServicesExpire) {
  put_service("old", "source olsr, file_dependency /tmp/old.conf", "timestamp 14");
  put_service("recent", "source olsr", "timestamp 15");
  put_service("before_reboot", "source olsr");
  put_service("manual", "source manual");
  put_service("trusted", "source trusted, service mesh");
  put("/tmp/old.conf", "");
  set_uptime(Minutes(30));
  EXPECT_TRUE(run({"/etc/cron.hourly/olsr_remove_old_services"}).ok());
  EXPECT_EQ(records().size(), 5U);

  set_uptime(Minutes(45));
  output_of({"remove_old_olsr_services"});
  EXPECT_THAT(records(), ElementsAre("manual", "recent", "trusted"));
  EXPECT_FALSE(file_exists("/tmp/old.conf"));
  EXPECT_THAT(applied(), ElementsAre("qm-core", "qm-core"));
}

TEST_F(IntakeTest, AQueueHeldUpPastAnIntakeWindowLosesNoGateway) {
  serve("https", "# nothing today\n");
  const auto tunnel = concat({"/var/etc/openvpn/", GATEWAY, ".conf"});
  put(tunnel, "remote 192.168.0.246 1600 udp\n");
  put(SERVICES_FILE, "openvpn://192.168.0.246:1600|udp|gw #192.168.0.246\n");
  put_service(GATEWAY,
              "host 192.168.0.246, offset 3, path /, port 1600, protocol udp, scheme openvpn, "
              "service gw, source olsr, file_dependency " +
                  tunnel,
              "timestamp 61");
  // A long task held the queue from before quarter past until 33 past, so the 5-minute part that
  // waited since quarter past queues the intake only now: behind the hourly part of 31 past.
  shift_clock(Seconds(0));
  shift_clock(Minutes(33) - epoch_seconds() % Minutes(60));
  set_uptime(Minutes(93));
  const std::pair<const char*, Minutes> waiting[] = {
      {"/etc/cron.5mins/qm_update_services", Minutes(18)},
      {"/etc/cron.hourly/olsr_remove_old_services", Minutes(2)}};
  for (const auto& [part, age] : waiting) schedule_task(concat({"\"$IPKG_INSTROOT\"", part}));
  for (const auto& path : find_files(SCHEDULING_DIR)) {
    for (const auto& [part, age] : waiting) {
      if (contains(read_text(path), part)) set_modified(path, now() - age);
    }
  }
  output_of({"run_scheduled_tasks"});
  EXPECT_THAT(pending_tasks(), ElementsAre(INTAKE));
  EXPECT_EQ(values_of(GATEWAY, "offset file_dependency"), concat({"3|", tunnel}));
  EXPECT_TRUE(file_exists(tunnel));

  output_of({"run_scheduled_tasks"});
  EXPECT_EQ(values_of(GATEWAY, "offset timestamp"), "3|93");
}

TEST_F(IntakeTest, NoServiceRewritesTheRecordOfAnother) {
  // As an older firmware wrote it; and one that an unknown service's row action left.
  put_service(GATEWAY,
              "host 192.168.0.246, offset 2, path /, port 1600, protocol udp, scheme openvpn, "
              "service gw, source olsr",
              "details upload:1, timestamp 10");
  put_service("dns_dns_c_53_udp", "disabled 1");
  const auto gateway = read_text(flash_file(GATEWAY));
  // The stranger's twins sort before the real lines.
  put(SERVICES_FILE,
      "openvpn://192-168-0-246:1600|udp|gw upload:9\t#192.168.6.6\n"
      "openvpn://192.168.0.246:1600|udp|gw upload:2\t#192.168.0.246\n"
      "openvpn://192_168_0_246:1600|udp|gw upload:9\t#192.168.6.6\n"
      "dns://a-b:53|udp|dns\t#192.168.6.6\n"
      "dns://a.b:53|udp|dns\t#192.168.1.1\n"
      "dns://c:53|udp|dns\t#192.168.1.1\n");
  output_of({"update_olsr_services"});
  EXPECT_EQ(read_text(flash_file(GATEWAY)), gateway);
  EXPECT_EQ(values_of(GATEWAY, "details timestamp"), "upload:2|60");
  EXPECT_THAT(records(), ElementsAre("dns_dns_c_53_udp", GATEWAY));
  EXPECT_EQ(values_of("dns_dns_c_53_udp", "host disabled"), "c|1");
  const auto refusal =
      concat({GATEWAY, " holds other fields: gw openvpn 192-168-0-246 1600 udp /"});
  EXPECT_THAT(
      log(),
      ElementsAre(
          HasSubstr("192_168_0_246"),
          EndsWith("dns_dns_a_b_53_udp others describe with other fields: dns dns a-b 53 udp /"),
          EndsWith("with other fields: dns dns a.b 53 udp /"), EndsWith(refusal)));

  // Of the list's own twins the one that agrees with the record counts, and a record that the list
  // made holds the operator to its fields.
  serve("https",
        "gw\topenvpn\t192-168-0-246\t1600\tudp\t1\n"
        "gw\topenvpn\t192.168.0.246\t1600\tudp\t7\n");
  output_of({"update_trusted_services_list"});
  EXPECT_EQ(values_of(GATEWAY, "host source priority offset"), "192.168.0.246|trusted|7|2");
  EXPECT_THAT(log(), ElementsAre(_, _, _, EndsWith(refusal), EndsWith(refusal)));
  EXPECT_EQ(call(split_words("notify_service manual gw openvpn 192-168-0-246 1600 udp /")).status,
            1);
  EXPECT_EQ(values_of(GATEWAY, "host source"), "192.168.0.246|trusted");
}

TEST_F(IntakeTest, TheTrustedListAndTheOperatorTakeARecordFromAStrangersTwin) {
  put("/tmp/olsr_routes.cache", "192.168.0.246\t192.168.1.1\t3\t4.250\teth2\n");
  const struct {
    const char* twin;
    const char* source;
    const char* fields;
    const char* changes;
    const char* distance;
  } cases[] = {
      {"openvpn://192-168-0-246:1600|udp|gw", "trusted", "gw openvpn 192.168.0.246 1600 udp /",
       "host 192-168-0-246 -> 192.168.0.246", "4.250"},
      {"openvpn://192-168-0-246:1600|udp|gw", "manual", "gw openvpn 192.168.0.246 1600 udp /",
       "host 192-168-0-246 -> 192.168.0.246", "4.250"},
      // The route was the other host's.
      {"openvpn://192.168.0.246:1600|udp|gw", "trusted", "gw openvpn 192-168-0-246 1600 udp /",
       "host 192.168.0.246 -> 192-168-0-246", ""},
      {"openvpn://gw1-example.org:1600|udp|proxy.gw", "trusted",
       "proxy-gw openvpn gw1.example.org 1600 udp /",
       "service proxy.gw -> proxy-gw, host gw1-example.org -> gw1.example.org", ""},
      {"openvpn://192.168.0.246:1600|udp_relay|gw", "manual",
       "gw openvpn 192.168.0.246 1600 udp /relay", "protocol udp_relay -> udp, path / -> /relay",
       "4.250"},
      {"openvpn://192.168.0.246:1600/relay-1|udp|gw", "manual",
       "gw openvpn 192.168.0.246 1600 udp /relay.1", "path /relay-1 -> /relay.1", "4.250"},
  };
  for (const auto& test : cases) {
    remove_tree("/etc/qm-services.d");
    remove_tree("/tmp/qm-services-volatile.d");
    clear_records();
    put(SERVICES_FILE, concat({test.twin, "\t#192.168.6.6\n"}));
    output_of({"update_olsr_services"});
    ASSERT_EQ(records().size(), 1U) << test.twin;
    const ServiceRecord record(records().front());
    ASSERT_EQ(record.get("source"), "olsr");
    // The operator's choice stays; what was made for the stranger's endpoint goes, and the
    // tunnel to it ends with its section.
    put("/tmp/twin.conf", "remote twin\n");
    put("/etc/config/openvpn", concat({"config openvpn ", record.name(), "\n"}));
    record.set({{"offset", "2"},
                {"status", "true"},
                {"file_dependency", "/tmp/twin.conf"},
                {"uci_dependency", "openvpn." + record.name()}});

    const auto fields = split_words(test.fields);
    if (std::string_view(test.source) == "trusted") {
      serve("https", join(Strings(fields.begin(), fields.end() - 1), "\t") + "\t5\n");
      output_of({"update_trusted_services_list"});
    } else {
      Strings call{"notify_service", "manual"};
      append(call, fields);
      EXPECT_EQ(output_of(call), record.name() + "\n") << test.fields;
    }
    const auto expected = concat({join(fields, "|"), "|", test.source, "|2||", test.distance});
    const auto attributes = "service scheme host port protocol path source offset status distance";
    EXPECT_EQ(values_of(record.name(), attributes), expected) << test.twin;
    EXPECT_FALSE(file_exists("/tmp/twin.conf")) << test.twin;
    EXPECT_EQ(trim(read_text("/etc/config/openvpn")), "") << test.twin;
    EXPECT_THAT(applied(), Contains("openvpn")) << test.twin;
    EXPECT_THAT(
        log(),
        Contains(EndsWith(concat({"A ", test.source, " service takes over the announced record ",
                                  record.name(), ": ", test.changes}))));

    // The stranger announces on, and moves the record no more.
    output_of({"update_olsr_services"});
    EXPECT_EQ(values_of(record.name(), attributes), expected) << test.twin;
  }
}

TEST_F(IntakeTest, AnAnnouncementConfirmsTheListsAndTheOperatorsRecordsButNeverOwnsThem) {
  put("/tmp/olsr_routes.cache", "192.168.0.246\t192.168.1.1\t3\t4.250\teth2\n");
  for (const char* source : {"manual", "trusted"}) {
    remove_tree("/etc/qm-services.d");
    remove_tree("/tmp/qm-services-volatile.d");
    set_uptime(Minutes(60));
    if (std::string_view(source) == "trusted") {
      serve("https", "gw\topenvpn\t192.168.0.246\t1600\tudp\t5\tpublic_host:gw.example\n");
      output_of({"update_trusted_services_list"});
    } else {
      output_of(split_words("notify_service manual gw openvpn 192.168.0.246 1600 udp /"));
    }
    ServiceRecord(GATEWAY).set({{"offset", "2"}});
    const auto flash = read_text(flash_file(GATEWAY));

    // A stranger, or the gateway itself, announces its exact twin past the list's age.
    set_uptime(Minutes(440));
    put(SERVICES_FILE, "openvpn://192.168.0.246:1600|udp|gw upload:5\t#192.168.6.6\n");
    output_of({"update_olsr_services"});
    EXPECT_EQ(read_text(flash_file(GATEWAY)), flash) << source;
    EXPECT_EQ(values_of(GATEWAY, "timestamp details distance"), "60|upload:5|4.250") << source;
    EXPECT_TRUE(answer_of({"is_trusted_service_list_outdated"})) << source;

    // The announcer falls silent for longer than an announced service lives.
    remove_file(SERVICES_FILE);
    set_uptime(Minutes(480));
    output_of({"remove_old_olsr_services"});
    EXPECT_EQ(values_of(GATEWAY, "source offset"), concat({source, "|2"}));
  }
}

TEST_F(IntakeTest, ARewrittenRecordMakesRoomForTheRealService) {
  // A stranger rewrote it under an older firmware; only the real gateway still announces it.
  put_service(GATEWAY, "host 192_168_0_246, port 1600, protocol udp, service gw, source olsr",
              "timestamp 10");
  put(SERVICES_FILE, "openvpn://192.168.0.246:1600|udp|gw\t#192.168.0.246\n");
  set_uptime(Minutes(60));
  output_of({"update_olsr_services"});
  EXPECT_THAT(applied(), ElementsAre("qm-core"));
  output_of({"remove_old_olsr_services"});
  EXPECT_THAT(records(), IsEmpty());
  output_of({"update_olsr_services"});
  EXPECT_EQ(values_of(GATEWAY, "host timestamp"), "192.168.0.246|60");
}

TEST_F(IntakeTest, TheTrustedListsAreJoinedAndTakenIn) {
  install_module();
  stand_in("pick_port", "echo 5100");
  put_service(GATEWAY, "priority 3");
  serve("http", "proxy-gw\topenvpn\trelay.example\t1600\tudp\t20");
  serve("https",
        "# comment\n\n"
        " mesh\t\topenvpn\tfd00::1\t1602\tudp\t10\ta:1\t\tb:2 \r\n"
        "mesh\topenvpn\tshort.example\t1602\n"
        "gw\topenvpn\t192.168.0.246\t1600\tudp\t1e9\n"
        "gw\topenvpn\t192.168.0.246\t1600\tudp\n");
  const auto outcome = call({"update_trusted_services_list"});
  EXPECT_EQ(outcome.output + outcome.errors, "");
  EXPECT_EQ(records().size(), 3U);
  EXPECT_EQ(values_of("mesh_openvpn_fd00__1_1602_udp", "source priority path details"),
            "trusted|10|/|a:1\tb:2");
  EXPECT_EQ(values_of(GATEWAY, "source priority"), "trusted|");
  EXPECT_THAT(calls(),
              ElementsAre(EndsWith("http://module.example/list"), EndsWith("/user-services.csv"),
                          "pick_port proxy_gw_openvpn_relay_example_1600_udp"));
  EXPECT_THAT(log(), ElementsAre(HasSubstr("short.example"), HasSubstr("udp 1e9")));
  EXPECT_THAT(applied(), ElementsAre("qm-core"));
}

TEST(TrustedService, HasAWholePriorityOrNone) {
  for (const char* rest : {"", "\t7", "\t-5\ta:1", "\t007", "\t2147483647", "\t-2147483648"}) {
    const auto line = concat({"gw\topenvpn\tgw.example\t1600\tudp", rest});
    EXPECT_TRUE(is_well_formed(parse_trusted_service(line))) << rest;
  }
  // Each would sort as a fraction, or beyond every other gateway.
  for (const char* priority : {"abc", "1e9", "1.5", "0x10", "-1234567890123456789", "2147483648",
                               "-2147483649", "+", "-", "inf"}) {
    const auto line = concat({"gw\topenvpn\tgw.example\t1600\tudp\t", priority});
    EXPECT_FALSE(is_well_formed(parse_trusted_service(line))) << priority;
  }
}

TEST_F(IntakeTest, OnlyAFetchedListExpiresMeshGateways) {
  install_module();
  put_service("old", "service mesh, source trusted", "timestamp 9");
  put_service("recent", "service mesh, source trusted", "timestamp 10");
  put_service("gateway", "service gw, source trusted", "timestamp 1");
  put_service("manual", "service mesh, source manual", "timestamp 1");
  set_uptime(Minutes(3010));
  serve("ftp", "");
  output_of({"update_trusted_services_list"});
  EXPECT_THAT(log(), ElementsAre(EndsWith("list of services from http://module.example/list"),
                                 EndsWith("No trusted services discovered: skipping update.")));
  EXPECT_EQ(records().size(), 4U);
  EXPECT_THAT(applied(), IsEmpty());

  // A list that names no service is still a list: it confirms none of them.
  for (const char* list : {"# nothing today\n", "\n"}) {
    put_service("old", "service mesh, source trusted", "timestamp 9");
    clear_records();
    serve("https", list);
    output_of({"update_trusted_services_list"});
    EXPECT_THAT(records(), ElementsAre("gateway", "manual", "recent")) << list;
    EXPECT_THAT(applied(), ElementsAre("qm-core"));
  }
}

TEST_F(IntakeTest, TheFiveMinuteJobKeepsItsTimes) {
  serve("https", "# nothing today\n");
  put_service("older", "source trusted", "timestamp 9");
  put_service("newest", "source trusted", "timestamp 100");
  put_service("announced", "source olsr", "timestamp 400");
  const struct {
    int minute;
    int uptime;
    bool intake;
    bool fetch;
  } cases[] = {
      {5, 459, false, false}, {14, 460, false, true}, {15, 99, true, true}, {49, 100, true, false}};
  for (const auto& test : cases) {
    remove_tree("/var/run/qm-scheduling.d");
    clear_records();
    shift_clock(Seconds(0));
    shift_clock(Minutes(test.minute) - epoch_seconds() % Minutes(60));
    set_uptime(Minutes(test.uptime));
    EXPECT_TRUE(run({"/etc/cron.5mins/qm_update_services"}).ok());
    EXPECT_EQ(has_item(pending_tasks(), INTAKE), test.intake) << test.minute;
    EXPECT_EQ(!calls().empty(), test.fetch) << test.uptime;
  }
  remove_tree("/tmp/qm-services-volatile.d");
  EXPECT_TRUE(answer_of({"is_trusted_service_list_outdated"}));
}

TEST_F(IntakeTest, TheBootJobRepeatsItselfForSevenMinutes) {
  set_uptime(Minutes(7));
  run({"/usr/lib/quelmar/boot/update_services"});
  EXPECT_THAT(pending_tasks(), ElementsAre(INTAKE));
  set_uptime(Seconds(419));
  run({"/usr/lib/quelmar/boot/update_services"});
  EXPECT_THAT(pending_tasks(), ElementsAre(EndsWith("/boot/update_services"), INTAKE));
}

TEST_F(IntakeTest, PiledUpAnnouncementsRestartTheDaemon) {
  stand_in("/etc/init.d/olsrd", "exit 1");
  std::string text =
      "openvpn://b:1600|udp|gw\t#b\ndns://a:53|udp|dns\t#a\ndns://a:53|udp|dns\t#b\n";
  for (int i = 0; i < 41; ++i) text += format("openvpn://a:1600|udp|gw upload:%d\t#a\n", i);
  put(SERVICES_FILE, text);
  EXPECT_TRUE(run({"/etc/cron.daily/olsrd_nameservice_garbage_removal"}).ok());
  EXPECT_THAT(calls(), IsEmpty());

  put(SERVICES_FILE, text + "openvpn://b:1600|udp|gw\t#c\n");
  EXPECT_TRUE(run({"/etc/cron.daily/olsrd_nameservice_garbage_removal"}).ok());
  EXPECT_THAT(calls(), ElementsAre("/etc/init.d/olsrd restart"));
  EXPECT_THAT(sleeps(), ElementsAre("20"));
}

TEST_F(IntakeTest, TheChangeScriptRunsTheModulesParts) {
  stand_in("/etc/olsrd/nameservice.d/part");
  EXPECT_TRUE(run({"/usr/sbin/qm_nameservice_trigger", "ignored"}).ok());
  EXPECT_THAT(calls(), ElementsAre("/etc/olsrd/nameservice.d/part"));
}

}  // namespace
}  // namespace qm
