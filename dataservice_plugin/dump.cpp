// Binds the plugin to olsrd: a timer floods the status dump, one line at a time.
//
// The daemon's structures have its own layout, so they are touched by member name only.
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "dataservice_plugin/message.h"
#include "dataservice_plugin/record.h"

extern "C" {
#include <defs.h>
#include <interfaces.h>
#include <mantissa.h>
#include <net_olsr.h>
#include <olsr.h>
#include <olsrd_plugin.h>
#include <plugin_util.h>
#include <scheduler.h>
}

namespace qm {
namespace {

constexpr int PLUGIN_INTERFACE_VERSION = 5;
constexpr const char* DEFAULT_DATABASE = "/tmp/database.json";
constexpr int LINE_PERIOD_SECONDS = 1;
constexpr std::uint8_t JITTER_PERCENT = 25;
constexpr bool PERIODIC = true;

int interval_seconds = 10800;
/// Nothing reads it, but the daemon refuses an option that has no parameter.
int inc_interval = 5;
char database[256];
int vtime_seconds = 300;
olsrd_plugin_parameters parameters[4];

timer_entry* timer = nullptr;
/// Stays open for a whole pass, which therefore never mixes two dumps.
std::FILE* dump = nullptr;

unsigned milliseconds(int seconds) { return static_cast<unsigned>(seconds) * 1000; }

void tick_every(int seconds) {
  olsr_change_timer(timer, milliseconds(seconds), JITTER_PERCENT, PERIODIC);
}

bool open_dump() {
  if (dump == nullptr) dump = std::fopen(database, "re");
  if (dump == nullptr) std::fprintf(stderr, "Can't open json file %s\n", database);
  return dump != nullptr;
}

void close_dump() {
  if (dump != nullptr) std::fclose(dump);
  dump = nullptr;
}

bool is_at_line_end() {
  const int next = std::ungetc(std::getc(dump), dump);
  return next == '\n' || next == EOF;
}

/// False at the end of the dump, and for a line that is too long or unreadable.
bool read_next(Record& record) {
  char buffer[LONGEST_LINE_BYTES + 1];
  if (std::fgets(buffer, sizeof buffer, dump) == nullptr) return false;
  const std::string_view line = buffer;
  const bool fills_buffer = line.size() == LONGEST_LINE_BYTES && line.back() != '\n';
  return (!fills_buffer || is_at_line_end()) && record.read(line);
}

void flood(const Message& message) {
  for (auto* link = ifnet; link != nullptr; link = link->int_next) {
    if (net_outbuffer_push(link, message.data(), message.size()) == message.size()) continue;
    net_output(link);
    net_outbuffer_push(link, message.data(), message.size());
  }
}

void tick(void* /*context*/) noexcept {
  const Envelope envelope{olsr_cnf->ip_version != AF_INET, &olsr_cnf->main_addr,
                          reltime_to_me(milliseconds(vtime_seconds)), get_msg_seqno()};
  if (!open_dump()) return;
  Record record;
  if (read_next(record)) {
    tick_every(LINE_PERIOD_SECONDS);
    flood(Message(envelope, record));
  } else {
    tick_every(interval_seconds);
    close_dump();
  }
}

void describe(olsrd_plugin_parameters& parameter, const char* name, int& storage) {
  parameter.name = name;
  parameter.set_plugin_parameter = set_plugin_int;
  parameter.data = &storage;
}

void describe(olsrd_plugin_parameters& parameter, const char* name, char* storage, unsigned size) {
  parameter.name = name;
  parameter.set_plugin_parameter = set_plugin_string;
  parameter.data = storage;
  parameter.addon.ui = size;
}

__attribute__((constructor)) void load() {
  std::puts("OLSRD qmdataservice plugin 0.3");
  strscpy(database, DEFAULT_DATABASE, sizeof database);
  describe(parameters[0], "interval", interval_seconds);
  describe(parameters[1], "inc_interval", inc_interval);
  describe(parameters[2], "database", database, sizeof database);
  describe(parameters[3], "vtime", vtime_seconds);
}

__attribute__((destructor)) void unload() {
  if (timer != nullptr) olsr_stop_timer(timer);
  close_dump();
}

}  // namespace

extern "C" int olsrd_plugin_interface_version() { return PLUGIN_INTERFACE_VERSION; }

extern "C" void olsrd_get_plugin_parameters(const olsrd_plugin_parameters** params, int* size) {
  *params = parameters;
  *size = static_cast<int>(std::size(parameters));
}

extern "C" int olsrd_plugin_init() {
  timer = olsr_start_timer(milliseconds(interval_seconds), JITTER_PERCENT, PERIODIC, tick, nullptr,
                           nullptr);
  return 1;
}

}  // namespace qm
