// The built plugin, loaded into this program, which plays the daemon.
#include <arpa/inet.h>
#include <dlfcn.h>

#include <cstring>

#include "dataservice_plugin/message.h"
#include "platform/olsr/plugin_parameters.h"
#include "tests/support/node_test.h"

extern "C" {
#include <defs.h>
#include <mantissa.h>
#include <net_olsr.h>
#include <olsr.h>
#include <scheduler.h>
}

struct timer_entry {
  void (*callback)(void*);
  unsigned milliseconds;
};

namespace {

struct Link : interface_olsr {
  std::size_t capacity = 20000;
  std::string buffer;
  qm::Strings packets;
};

daemon_configuration configuration;
timer_entry timer;

}  // namespace

daemon_configuration* olsr_cnf = &configuration;
interface_olsr* ifnet;

char* strscpy(char* target, const char* source, size_t size) {
  std::snprintf(target, size, "%s", source);
  return target;
}
uint16_t get_msg_seqno() { return 0x1234; }
uint8_t reltime_to_me(uint32_t milliseconds) { return static_cast<uint8_t>(milliseconds / 10000); }

void olsr_change_timer(timer_entry* entry, unsigned milliseconds, uint8_t jitter, bool periodic) {
  EXPECT_EQ(jitter, 25);
  EXPECT_TRUE(periodic);
  entry->milliseconds = milliseconds;
}
timer_entry* olsr_start_timer(unsigned milliseconds, uint8_t jitter, bool periodic,
                              void (*callback)(void*), void*, void*) {
  timer.callback = callback;
  olsr_change_timer(&timer, milliseconds, jitter, periodic);
  return &timer;
}
void olsr_stop_timer(timer_entry* entry) { *entry = {}; }

int net_outbuffer_push(interface_olsr* interface, const void* data, uint16_t size) {
  auto& link = *static_cast<Link*>(interface);
  if (link.buffer.size() + size > link.capacity) return 0;
  link.buffer.append(static_cast<const char*>(data), size);
  return size;
}
int net_output(interface_olsr* interface) {
  auto& link = *static_cast<Link*>(interface);
  link.packets.push_back(std::exchange(link.buffer, ""));
  return 0;
}

namespace qm {
namespace {

constexpr unsigned INTERVAL_MILLISECONDS = 77000;

std::string line_with(std::string_view value) {
  return concat({R"({"t":{"a":"","b":")", value, R"(","c":""}})", "\n"});
}

std::string hex(std::string_view bytes) {
  std::string text;
  for (const unsigned char byte : bytes) text += format("%02x", byte);
  return text;
}

class Plugin : public NodeTest {
 protected:
  void SetUp() override {
    configuration = {AF_INET, {192, 168, 39, 127}, 4};
    ifnet = &link;
    library_ = dlopen(QM_PLUGIN, RTLD_NOW);
    ASSERT_NE(library_, nullptr) << dlerror();
    ASSERT_EQ(entry<int()>("olsrd_plugin_interface_version")(), 5);
    configure("interval", "77");
    configure("inc_interval", "5");
    configure("database", host_path("/tmp/dump"));
    ASSERT_EQ(entry<int()>("olsrd_plugin_init")(), 1);
  }

  void TearDown() override {
    dlclose(library_);
    EXPECT_EQ(timer.callback, nullptr);
  }

  /// What one tick queues on the link.
  std::string tick() {
    timer.callback(nullptr);
    return std::exchange(link.buffer, "");
  }

  plugin_parameter_outcome store(const char* name, const std::string& value) {
    using Table = void(const olsrd_plugin_parameters**, int*);
    return store_plugin_parameter(entry<Table>("olsrd_get_plugin_parameters"), name, value.c_str());
  }

  Link link{};

 private:
  template <typename Function>
  Function* entry(const char* name) {
    return reinterpret_cast<Function*>(dlsym(library_, name));
  }

  void configure(const char* name, const std::string& value) {
    EXPECT_EQ(store(name, value), PLUGIN_PARAMETER_STORED) << name;
  }

  void* library_ = nullptr;
};

TEST(Checksum, HasTheCheckValueOfItsKind) {
  EXPECT_EQ(crc16(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xBB3D);
}

TEST_F(Plugin, LaysOutTheMessageForBothIpVersions) {
  const std::string line = R"({"t":{"":"x","":"","":"\u00e4","":"abc","":"abcd","":"y"}})";
  put("/tmp/dump", join_lines({line, line}));
  const std::string body =
      "f998 0001 0004 0024 00017400 00000000 0002c3a4 0003616263000000 0004616263640000";
  const auto message = [&](std::string_view header, std::size_t zeros) {
    return replace_all(concat({header, body}), " ", "") + std::string(2 * zeros, '0');
  };
  EXPECT_EQ(hex(tick()), message("de 1e 003c c0a8277f ff 00 1234", 12));

  configuration = {AF_INET6, {}, 16};
  inet_pton(AF_INET6, "fd00::102", configuration.main_addr);
  EXPECT_EQ(hex(tick()), message("de 1e 005c fd000000000000000000000000000102 ff 00 1234", 32));
}

TEST_F(Plugin, TakesTheOptionsThatItsTableNamesWithoutRegardToCase) {
  const struct {
    const char* name;
    std::string value;
    plugin_parameter_outcome outcome;
  } cases[] = {
      {"VTime", "20", PLUGIN_PARAMETER_STORED},
      {"inc-interval", "5", PLUGIN_PARAMETER_UNKNOWN},
      {"interval", "soon", PLUGIN_PARAMETER_REFUSED},
      {"database", std::string(256, 'x'), PLUGIN_PARAMETER_REFUSED},
  };
  for (const auto& [name, value, outcome] : cases) EXPECT_EQ(store(name, value), outcome) << name;
  put("/tmp/dump", line_with("a value"));
  EXPECT_EQ(hex(tick().substr(0, 2)), "de02");
}

TEST_F(Plugin, PassesOverOneDumpAtATimeAndRestsBetween) {
  EXPECT_EQ(timer.milliseconds, INTERVAL_MILLISECONDS);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tick(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            concat({"Can't open json file ", host_path("/tmp/dump"), "\n"}));

  put("/tmp/dump", line_with("first") + line_with("second"));
  EXPECT_THAT(tick(), HasSubstr("first"));
  EXPECT_EQ(timer.milliseconds, 1000);
  replace_file("/tmp/dump", line_with("newer") + "\n" + line_with("never"));
  EXPECT_THAT(tick(), HasSubstr("second"));
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(tick(), "");
    EXPECT_EQ(timer.milliseconds, INTERVAL_MILLISECONDS);
    EXPECT_THAT(tick(), HasSubstr("newer"));
  }
}

TEST_F(Plugin, SendsTheLongestLinesAndNoLongerOne) {
  std::string crowded = R"({"":{"":"")";
  while (crowded.size() < LONGEST_LINE_BYTES - 8) crowded += R"(,"":"")";
  crowded += "}}\n";
  const auto longest = line_with(std::string(LONGEST_LINE_BYTES + 1 - line_with("").size(), 'x'));
  put("/tmp/dump", crowded + longest + line_with("never"));
  EXPECT_GT(tick().size(), 6000);
  EXPECT_GT(tick().size(), 10000);
  EXPECT_EQ(tick(), "");

  put("/tmp/dump", concat({trim(longest), " \n"}));
  EXPECT_EQ(tick(), "");
}

TEST_F(Plugin, MakesRoomOnEachLinkByItself) {
  Link narrow{{nullptr}, 45, "", {}};
  Link full{{&narrow}, 60, "a pending message", {}};
  link.int_next = &full;
  put("/tmp/dump", line_with("a value"));
  const auto message = tick();
  EXPECT_EQ(message.size(), 48);
  EXPECT_THAT(full.packets, ElementsAre("a pending message"));
  EXPECT_EQ(full.buffer, message);
  EXPECT_EQ(narrow.buffer, "");
}

}  // namespace
}  // namespace qm
