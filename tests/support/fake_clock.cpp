#include "tests/support/fake_clock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long slept_seconds = 0;

long node_shift_seconds() {
  const int callers_error = errno;
  char text[32] = {};
  const int file = open("/lab/clock-shift", O_RDONLY | O_CLOEXEC);
  const bool is_shifted = file >= 0 && read(file, text, sizeof text - 1) > 0;
  if (file >= 0) close(file);
  errno = callers_error;
  return is_shifted ? std::atol(text) : 0;
}

timespec node_time() {
  timespec time{};
  syscall(SYS_clock_gettime, CLOCK_REALTIME, &time);
  time.tv_sec += node_shift_seconds();
  return time;
}

// What the node's service manager keeps of the reloads that reload_config asked for: the queue, and
// the turn that the one running them holds, with the number of its session.
constexpr const char* RELOAD_QUEUE = "/var/run/config-reloads";
constexpr const char* RELOAD_TURN = "/var/run/config-reloads.turn";

/// Tells whether the node's service manager still has reloads to run for others than the caller.
/// The queue is read before the turn: a runner takes the queue only while it holds the turn.
bool are_reloads_due() {
  struct stat queue {};
  const bool is_queued = stat(RELOAD_QUEUE, &queue) == 0 && queue.st_size > 0;
  const int turn = open(RELOAD_TURN, O_RDONLY | O_CLOEXEC);
  if (turn < 0) return is_queued;
  char text[32] = {};
  const bool is_named = read(turn, text, sizeof text - 1) > 0;
  // A reload that pauses must not wait for the reloads behind it, nor for itself.
  const bool is_reloading = is_named && std::atol(text) == getsid(0);
  const bool is_running = flock(turn, LOCK_SH | LOCK_NB) != 0;
  close(turn);
  return !is_reloading && (is_queued || is_running);
}

/// Waits in real time, for at most the seconds, while the service manager has reloads to run, and
/// tells the whole seconds waited. A router's service manager runs them while the caller pauses,
/// and a pause that ended before them would see the node in a state that a router never shows.
long wait_for_reloads(unsigned seconds) {
  const int callers_error = errno;
  constexpr long STEP_MILLISECONDS = 100;
  long waited = 0;
  for (; waited < static_cast<long>(seconds) * 1000 && are_reloads_due();
       waited += STEP_MILLISECONDS) {
    timespec step{0, STEP_MILLISECONDS * 1000000};
    while (nanosleep(&step, &step) != 0 && errno == EINTR) {
    }
  }
  errno = callers_error;
  return waited / 1000;
}

}  // namespace

void reset_fake_clock() { slept_seconds = 0; }

#pragma GCC visibility push(default)

unsigned sleep(unsigned seconds) {
  slept_seconds += seconds - wait_for_reloads(seconds);
  if (const char* path = std::getenv("FAKE_CLOCK_SLEEP_LOG")) {
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    dprintf(log, "%u\n", seconds);
    close(log);
  }
  return 0;
}

int clock_gettime(clockid_t clock, timespec* time) noexcept {
  if (clock != CLOCK_REALTIME) return static_cast<int>(syscall(SYS_clock_gettime, clock, time));
  const char* shift = std::getenv("FAKE_CLOCK_SHIFT_SECONDS");
  *time = node_time();
  time->tv_sec += slept_seconds + (shift != nullptr ? std::atol(shift) : 0);
  return 0;
}

int gettimeofday(timeval* time, void*) noexcept {
  const timespec now = node_time();
  *time = {now.tv_sec, now.tv_nsec / 1000};
  return 0;
}

time_t time(time_t* copy) noexcept {
  const time_t now = node_time().tv_sec;
  if (copy != nullptr) *copy = now;
  return now;
}

// A lock is as old as its file, which the kernel would stamp with the machine's time.
int futimens(int file, const timespec times[2]) noexcept {
  const timespec now[] = {node_time(), node_time()};
  if (times == nullptr && node_shift_seconds() != 0) times = now;
  return static_cast<int>(syscall(SYS_utimensat, file, nullptr, times, 0));
}

void sync() noexcept {}

int fsync(int) { return 0; }

#pragma GCC visibility pop
