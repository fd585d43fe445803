// The record store, its dependencies, logs and views.
#include "services/key_value_list.h"
#include "tests/services/services_test.h"

namespace qm {
namespace {

using RecordTest = ServicesTest;

TEST_F(RecordTest, KeepsEachAttributeWhereItBelongsAndSparesTheFlash) {
  install_module();
  output_of({"set_service_value", "s", "status", "true", "rank", "3", "host", "h", "offset", "",
             "local_relay_port", "5100"});
  EXPECT_EQ(read_text(flash_file("s")), "host h\nlocal_relay_port 5100\nrank 3\n");
  EXPECT_EQ(read_text(memory_file("s")), "status true\n");

  set_modified(flash_file("s"), WallTime());
  output_of({"set_service_value", "s", "rank", "4", "status", "", "rank", "3"});
  EXPECT_EQ(file_status(flash_file("s"))->modified, WallTime());
  EXPECT_EQ(read_text(memory_file("s")), "status \n");
  EXPECT_EQ(output_of({"get_service_value", "s", "status", "none"}), "none");
  EXPECT_EQ(output_of({"get_service_value", "s", "rank", "none"}), "3");
}

TEST_F(RecordTest, AHandleSeesWhatThisProgramAndItsChildrenChanged) {
  put_service("s", "service gw", "status true");
  const ServiceRecord kept("s");
  EXPECT_EQ(kept.get("status"), "true");
  output_of({"set_service_value", "s", "status", "n"});
  EXPECT_EQ(kept.get("status"), "n");
  ServiceRecord("s").erase();
  EXPECT_EQ(kept.get("status"), "");
}

TEST_F(RecordTest, RefusesFaultyCallsAndWritesNothing) {
  EXPECT_EQ(call({"set_service_value", "", "rank", "1"}).status, 1);
  EXPECT_EQ(call({"get_service_value", "", "rank"}).status, 1);
  EXPECT_EQ(call({"delete_service"}).status, 1);
  EXPECT_THAT(log(), ElementsAre(EndsWith("] No service given for attribute change (rank=1)"),
                                 EndsWith("] No service given for attribute request ('rank')"),
                                 EndsWith("] No service given for deletion")));
  EXPECT_EQ(call({"set_service_value", "s", "rank", "1", "offset"}).status, 1);
  EXPECT_EQ(call({"service_add_file_dependency", "s", "/tmp/a /etc/passwd"}).status, 1);
  EXPECT_THAT(records(), IsEmpty());
}

TEST_F(RecordTest, ANameNeverLeadsOutOfTheStore) {
  put_service("s", "service gw", "status true");
  put("/etc/secret", "file_dependency /etc/secret\nhost hidden\n");
  EXPECT_FALSE(answer_of({"is_existing_service", "../secret"}));
  EXPECT_FALSE(answer_of({"is_existing_service", ".."}));
  EXPECT_FALSE(answer_of({"get_service_as_csv", "../secret", "string|value|host"}));
  EXPECT_EQ(output_of({"get_service_value", "../secret", "host"}), "");
  output_of({"set_service_value", "../secret", "host", "forged", "status", "forged"});
  output_of({"delete_service", "../secret"});
  EXPECT_EQ(read_text("/etc/secret"), "file_dependency /etc/secret\nhost hidden\n");
  EXPECT_FALSE(file_exists("/tmp/secret"));
}

TEST_F(RecordTest, ListsAndFiltersRealRecordsOnly) {
  EXPECT_EQ(output_of({"get_services"}), "");
  put_service("b", "service gw, host one", "status true");
  put_service("a", "service gw, host one, rank ");
  // A console that reads Latin-1 takes 0x9b for an escape, as it does the overlong form.
  put_service("c", "service dns, host two", "details x:1  y:2\x1b[2J\r \x9b\xc0\x9b");
  put_service("empty", "");
  put_service(".a.new", "service gw");
  put(memory_file("cache"), "service gw\n");
  make_directories(flash_file("folder"));

  EXPECT_EQ(output_of({"get_services"}), "a\nb\nc\n");
  EXPECT_EQ(output_of({"get_services", "gw"}), "a\nb\n");
  EXPECT_TRUE(answer_of({"is_existing_service", "empty"}));
  EXPECT_FALSE(answer_of({"is_existing_service", "cache"}));
  EXPECT_EQ(output_of({"filter_services_by_value", "host", "one", "status", ""}, "a\nb\nc\n"),
            "a\n");
  EXPECT_EQ(output_of({"pipe_service_attribute", "status"}, "a\n\nb\n"), "b\ttrue\n");
  EXPECT_EQ(output_of({"pipe_service_attribute", "status", "-"}, "a\n\nb\n"), "a\t-\nb\ttrue\n");
  EXPECT_EQ(output_of({"print_services", "dns"}),
            "c\n\tservice=dns\n\thost=two\n\tdetails=x:1  y:2?[2J? ???\n");
}

TEST_F(RecordTest, DependenciesGoWithTheirService) {
  put_service("s", "service gw", "status true");
  put("/etc/config/vpn", "config vpn one\nconfig vpn two\nconfig vpn other\n");
  put("/etc/config/firewall", "config rule one\n");
  for (const char* path : {"vpn.one", "firewall.one", "vpn.two", "vpn.one", "vpn.gone"}) {
    output_of({"service_add_uci_dependency", "s", path});
  }
  output_of({"service_add_file_dependency", "s", "/tmp/s.conf"});
  EXPECT_EQ(values_of("s", "uci_dependency"), "vpn.one firewall.one vpn.two vpn.gone");

  output_of({"cleanup_service_dependencies", "s"});
  EXPECT_THAT(applied(), ElementsAre("firewall", "vpn"));
  EXPECT_EQ(trim(read_text("/etc/config/vpn")), "config vpn 'other'");
  EXPECT_EQ(values_of("s", "uci_dependency file_dependency"), "|/tmp/s.conf");

  put("/tmp/s.conf", "");
  output_of({"delete_service", "s"});
  EXPECT_FALSE(file_exists("/tmp/s.conf") || file_exists(flash_file("s")) ||
               file_exists(memory_file("s")));
  EXPECT_THAT(applied(), ElementsAre("firewall", "vpn"));
}

TEST(KeyValueList, FindsAndReplacesTheFirstTokenOfAKey) {
  constexpr std::string_view list = "upload:1 \tup:fd00::1\nflag up:3";
  EXPECT_EQ(get_from_key_value_list("up", ":", list), "fd00::1");
  EXPECT_EQ(get_from_key_value_list("flag", ":", list), "flag");
  EXPECT_EQ(get_from_key_value_list("u", ":", list), "");
  EXPECT_EQ(replace_in_key_value_list("up", ":", "&/", list), "upload:1 up:&/ flag up:3");
  EXPECT_EQ(replace_in_key_value_list("new", "=", "", "a=1"), "a=1 new=");
}

TEST_F(RecordTest, TheFieldViewKeepsEveryFieldInItsPlace) {
  install_module();
  stand_in("probe", "exit 3");
  put_service("s", "service gw, priority 2", "details via:a;b, local_bias 7");
  output_of({"set_service_detail", "s", "upload", "293"});
  EXPECT_EQ(output_of({"get_service_detail", "s", "ping", "none"}), "none");
  EXPECT_EQ(
      output_of({"get_service_as_csv", "s", "string|detail|via", "number|detail|upload|0",
                 "string|value|offset|a|b", "bool|value|disabled", "bool|value|disabled|false",
                 "string|odd|x", "number|function|get_service_priority",
                 "bool|function|is_existing_service", "bool|function|strict_probe"}),
      "s;a,b;293;a|b;true;false;;2007;true;false\n");
  EXPECT_THAT(log(), ElementsAre(EndsWith("Unknown service attribute requested: string|odd|x")));

  const auto broken = call({"get_service_as_csv", "s", "string|value|service",
                            "string|function|strict_probe", "string|value|priority"});
  EXPECT_EQ(broken.output, "s;gw");
  EXPECT_FALSE(broken.ok());
}

TEST_F(RecordTest, LogsHaveSafeNames) {
  const auto path = output_of({"get_service_log_filename", "../a b", "openvpn", "re-try"});
  EXPECT_EQ(path, "/var/log/qm-services/.._a_b.openvpn.re-try.log");
  EXPECT_EQ(output_of({"get_service_log_content", "../a b", "2", "openvpn", "re-try"}), "");
  write_file(path, "1\n2\n3\n");
  EXPECT_EQ(output_of({"get_service_log_content", "../a b", "2", "openvpn", "re-try"}), "2\n3\n");
  EXPECT_EQ(output_of({"get_service_log_content", "../a b", "0", "openvpn", "re-try"}),
            "1\n2\n3\n");
}

}  // namespace
}  // namespace qm
