#include "runtime/crontab.h"

#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/random.h"
#include "runtime/text.h"

namespace qm {
namespace {

/// A minute that the 5-minute line does not use. Drawing it spreads the nodes' load on the servers.
std::int64_t draw_quiet_minute(std::int64_t taken = 0) {
  for (;;) {
    const auto minute = get_random(60);
    if (minute % 5 != 0 && minute != taken) return minute;
  }
}

void write_line(std::string_view period, std::string_view schedule, std::string_view sequel = {}) {
  line_in_file(
      ROOT_CRONTAB, concat({R"(^\([^#].*\)\{0,1\}\(schedule\|run\)_parts.*/etc/cron\.)", period}),
      concat({schedule, "\t\t[ -x /usr/bin/qm-function ] && /usr/bin/qm-function schedule_parts ",
              "/etc/cron.", period, " '2>&1 | logger -t cron-error'", sequel}));
}

}  // namespace

void add_crontab_entries() {
  const auto hourly_minute = draw_quiet_minute();
  const auto daily_minute = draw_quiet_minute(hourly_minute);
  const auto daily_hour = 3 + get_random(3);
  write_line("minutely", "* * * * *",
             " && /usr/bin/qm-function run_with_cron_lock run_scheduled_tasks");
  write_line("5mins", "*/5 * * * *");
  write_line("hourly", concat({decimal(hourly_minute), " * * * *"}));
  write_line("daily", concat({decimal(daily_minute), " ", decimal(daily_hour), " * * *"}));
  Command({"/etc/init.d/cron", "restart"}).check();
}

}  // namespace qm
