// The queue that runs the node's periodic and deferred work, one task at a time.
#pragma once

#include <string_view>

#include "runtime/clock.h"
#include "runtime/text.h"

namespace qm {

constexpr std::string_view SCHEDULING_DIR = "/var/run/qm-scheduling.d";
constexpr std::string_view CRON_LOCK_FILE = "/var/run/qm-cron.lock";
constexpr Minutes CRON_LOCK_MAX_AGE_MINUTES{15};
constexpr Seconds CRON_LOCK_WAIT_TIMEOUT_SECONDS{30};

/// Queues a shell command line for the next run, unless the same one is pending.
void schedule_task(std::string_view text);

/// Queues every part of the directory as a task of its own.
void schedule_parts(std::string_view directory);

/// Queues the running entry point once more, for a boot job whose time has not come.
void schedule_this_program();

/// Runs the pending tasks, oldest first, unless an earlier task is still running.
void run_scheduled_tasks();

/// `run_command` under the cron lock. When the lock is not to be had, nothing runs and the answer
/// is true.
bool run_with_cron_lock(const Strings& command);

}  // namespace qm
