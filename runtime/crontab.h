// The four lines of the root crontab that drive the task queue.
#pragma once

#include <string_view>

namespace qm {

constexpr std::string_view ROOT_CRONTAB = "/etc/crontabs/root";

/// Writes them with newly drawn minutes, in the place of any older form, and restarts cron.
void add_crontab_entries();

}  // namespace qm
