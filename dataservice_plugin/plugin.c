// Binds the plugin to olsrd: a timer floods the status dump, one line at a time.
//
// olsrd's headers are C that no C++ compiler takes, so this file is C, and hands the reading of
// each line and the making of its message over to the rest of the plugin. The daemon's structures
// have its own layout, so they are touched by member name only.
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/socket.h>

#include "dataservice_plugin/dump.h"

#include <defs.h>
#include <interfaces.h>
#include <mantissa.h>
#include <net_olsr.h>
#include <olsr.h>
#include <olsrd_plugin.h>
#include <plugin_util.h>
#include <scheduler.h>

#define PLUGIN_INTERFACE_VERSION 5
#define DEFAULT_DATABASE "/tmp/database.json"
#define LINE_PERIOD_SECONDS 1
#define JITTER_PERCENT 25
#define PERIODIC true
#define PARAMETER_COUNT 4

static int interval_seconds = 10800;
/// Nothing reads it. It stays in the table because the plugin has always offered it, so that a
/// configuration which names it so is taken without a word. The router's init script spells the
/// node's option `inc-interval`, which matches no name here, and the daemon logs it as ignored.
static int inc_interval = 5;
static char database[256];
static int vtime_seconds = 300;
static struct olsrd_plugin_parameters parameters[PARAMETER_COUNT];

static struct timer_entry* timer = NULL;

static unsigned int milliseconds(int seconds) { return (unsigned int)seconds * 1000; }

static void tick_every(int seconds) {
  olsr_change_timer(timer, milliseconds(seconds), JITTER_PERCENT, PERIODIC);
}

static void flood(const uint8_t* message, uint16_t size) {
  for (struct interface_olsr* link = ifnet; link != NULL; link = link->int_next) {
    if (net_outbuffer_push(link, message, size) == size) continue;
    net_output(link);
    net_outbuffer_push(link, message, size);
  }
}

static void tick(void* context) {
  (void)context;
  const struct dataservice_envelope envelope = {
      olsr_cnf->ip_version != AF_INET, &olsr_cnf->main_addr,
      reltime_to_me(milliseconds(vtime_seconds)), get_msg_seqno()};
  switch (dataservice_send_next_line(database, &envelope, flood)) {
    case DATASERVICE_NO_DUMP: break;
    case DATASERVICE_PASS_OVER: tick_every(interval_seconds); break;
    case DATASERVICE_LINE_SENT: tick_every(LINE_PERIOD_SECONDS); break;
  }
}

static void describe_int(struct olsrd_plugin_parameters* parameter, const char* name,
                         int* storage) {
  parameter->name = name;
  parameter->set_plugin_parameter = set_plugin_int;
  parameter->data = storage;
}

static void describe_string(struct olsrd_plugin_parameters* parameter, const char* name,
                            char* storage, unsigned int size) {
  parameter->name = name;
  parameter->set_plugin_parameter = set_plugin_string;
  parameter->data = storage;
  parameter->addon.ui = size;
}

__attribute__((constructor)) static void load(void) {
  puts("OLSRD qmdataservice plugin 0.3");
  strscpy(database, DEFAULT_DATABASE, sizeof database);
  describe_int(&parameters[0], "interval", &interval_seconds);
  describe_int(&parameters[1], "inc_interval", &inc_interval);
  describe_string(&parameters[2], "database", database, sizeof database);
  describe_int(&parameters[3], "vtime", &vtime_seconds);
}

__attribute__((destructor)) static void unload(void) {
  if (timer != NULL) olsr_stop_timer(timer);
  dataservice_close_dump();
}

int olsrd_plugin_interface_version(void) { return PLUGIN_INTERFACE_VERSION; }

void olsrd_get_plugin_parameters(const struct olsrd_plugin_parameters** params, int* size) {
  *params = parameters;
  *size = PARAMETER_COUNT;
}

int olsrd_plugin_init(void) {
  timer =
      olsr_start_timer(milliseconds(interval_seconds), JITTER_PERCENT, PERIODIC, tick, NULL, NULL);
  return 1;
}
