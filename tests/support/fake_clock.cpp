#include "tests/support/fake_clock.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long slept_seconds = 0;

}  // namespace

void reset_fake_clock() { slept_seconds = 0; }

#pragma GCC visibility push(default)

unsigned sleep(unsigned seconds) {
  slept_seconds += seconds;
  if (const char* path = std::getenv("FAKE_CLOCK_SLEEP_LOG")) {
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    dprintf(log, "%u\n", seconds);
    close(log);
  }
  return 0;
}

int clock_gettime(clockid_t clock, timespec* time) noexcept {
  const auto result = static_cast<int>(syscall(SYS_clock_gettime, clock, time));
  if (result == 0 && clock == CLOCK_REALTIME) {
    const char* shift = std::getenv("FAKE_CLOCK_SHIFT_SECONDS");
    time->tv_sec += slept_seconds + (shift != nullptr ? std::atol(shift) : 0);
  }
  return result;
}

void sync() noexcept {}

int fsync(int) { return 0; }

#pragma GCC visibility pop
