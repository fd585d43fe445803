#include "runtime/lock.h"

#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/generation.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/timestamps.h"

namespace qm {
namespace {

bool try_lock(std::string_view path, Minutes max_age) {
  const DirectoryLock only_taker(directory_name(path));
  if (!is_lock_available(path, max_age)) return false;
  touch_file(path);
  return true;
}

}  // namespace

bool is_lock_available(std::string_view path, Minutes max_age) {
  return is_file_timestamp_older_minutes(path, max_age);
}

bool acquire_lock(std::string_view path, Minutes max_age, Seconds wait) {
  const auto deadline = epoch_seconds() + wait;
  while (!try_lock(path, max_age)) {
    if (epoch_seconds() >= deadline) {
      msg_info(concat({"Failed to acquire lock file: ", path}));
      return false;
    }
    // All crontab lines start in the same second; random pauses keep them from trying in step.
    sleep_for(Seconds(1 + get_random(10)));
  }
  // The previous holder may have changed what we read before.
  start_new_generation();
  return true;
}

}  // namespace qm
