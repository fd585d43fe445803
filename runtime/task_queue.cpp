#include "runtime/task_queue.h"

#include <algorithm>

#include "runtime/digest.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/lock.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "runtime/run_parts.h"
#include "runtime/timestamps.h"

namespace qm {
namespace {

constexpr std::string_view RUNNING_SUFFIX = ".running";
/// After this time since it was queued, a task that still runs no longer holds up the others.
constexpr Minutes MAX_TASK_AGE{30};

struct Spool {
  Strings markers;
  /// Oldest first.
  Strings pending;
};

Spool read_spool() {
  Spool spool;
  std::vector<std::pair<FileTime, std::string>> queued;
  for (const auto& name : list_directory(SCHEDULING_DIR)) {
    auto path = concat({SCHEDULING_DIR, "/", name});
    const auto status = file_status(path);
    // A hidden file is a task that is still being written.
    if (starts_with(name, ".") || !status || !status->is_regular) continue;
    if (ends_with(name, RUNNING_SUFFIX)) {
      spool.markers.push_back(std::move(path));
    } else {
      queued.emplace_back(status->modified, std::move(path));
    }
  }
  std::sort(queued.begin(), queued.end());
  for (auto& task : queued) spool.pending.push_back(std::move(task.second));
  return spool;
}

/// Drops the marker when it has aged; else logs that it holds up the queue.
bool holds_up_queue(const std::string& marker) {
  if (is_file_timestamp_older_minutes(marker, MAX_TASK_AGE)) {
    remove_file(marker);
    return false;
  }
  msg_info(concat({"Skipping 'run_scheduled_task' due to an ongoing operation: ",
                   join(last_items(read_lines(marker), 1), "")}));
  return true;
}

void run_task(const std::string& pending_file) {
  const auto marker = concat({pending_file, RUNNING_SUFFIX});
  // The rename claims the task; another runner may have been quicker.
  if (!succeeds([&] { rename_file(pending_file, marker); })) return;
  Command({"/bin/sh", host_path(marker)})
      .input("")
      .output_to(log_sink("qm-scheduled"))
      .errors_to(log_sink(concat({"qm-scheduled-error (", pending_file, ")"})))
      .run();
  remove_file(marker);
}

}  // namespace

void schedule_task(std::string_view text) {
  const auto content = concat({trim_end(text, "\n"), "\n"});
  const auto path = concat({SCHEDULING_DIR, "/", md5_hex(content)});
  const DirectoryLock lock(SCHEDULING_DIR);
  // The kernel's own file times are too coarse to keep the order of tasks queued in a burst.
  if (!file_exists(path)) replace_file(path, content, std::nullopt, now());
}

void schedule_parts(std::string_view directory) {
  for (const auto& part : get_parts_dir_files(directory)) {
    msg_debug(concat({"qm-schedule-parts: scheduling ", part}));
    schedule_task(part);
  }
}

void schedule_this_program() { schedule_task(program_path()); }

void run_scheduled_tasks() {
  const auto spool = read_spool();
  if (std::count_if(spool.markers.begin(), spool.markers.end(), holds_up_queue) > 0) return;
  for (const auto& pending_file : spool.pending) run_task(pending_file);
}

bool run_with_cron_lock(const Strings& command) {
  if (!acquire_lock(CRON_LOCK_FILE, CRON_LOCK_MAX_AGE_MINUTES, CRON_LOCK_WAIT_TIMEOUT_SECONDS)) {
    return true;
  }
  struct Release {
    ~Release() {
      succeeds([] { remove_file(CRON_LOCK_FILE); });
    }
  } const release;
  return run_command(command);
}

}  // namespace qm
