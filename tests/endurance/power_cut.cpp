// A library for LD_PRELOAD that cuts the power at a chosen change of /etc, which must be a file
// system of its own. Counting the changes meets every state that a writer leaves the flash in.
//
// POWER_CUT_AT is the number of the change that does not happen, or only half if it is a write. The
// whole process group dies there.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

/// Grows by one byte for each change of any process.
constexpr const char* TALLY_FILE = "/tmp/flash-changes";

bool is_last_change(const struct stat& file) {
  const char* last = std::getenv("POWER_CUT_AT");
  struct stat flash {};
  if (last == nullptr || stat("/etc", &flash) != 0 || file.st_dev != flash.st_dev) return false;
  const int tally = open(TALLY_FILE, O_WRONLY | O_CREAT | O_APPEND, 0644);
  syscall(SYS_write, tally, ".", 1);
  const off_t changes = lseek(tally, 0, SEEK_CUR);
  close(tally);
  return changes >= std::atol(last);
}

void before_change_of(const char* path) {
  struct stat file {};
  if (lstat(path, &file) == 0 && is_last_change(file)) kill(0, SIGKILL);
}

}  // namespace

#pragma GCC visibility push(default)

ssize_t write(int descriptor, const void* data, size_t size) {
  struct stat file {};
  if (fstat(descriptor, &file) == 0 && is_last_change(file)) {
    syscall(SYS_write, descriptor, data, size / 2);
    kill(0, SIGKILL);
  }
  return syscall(SYS_write, descriptor, data, size);
}

int rename(const char* from, const char* to) noexcept {
  before_change_of(from);
  return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int unlink(const char* path) noexcept {
  before_change_of(path);
  return unlinkat(AT_FDCWD, path, 0);
}

#pragma GCC visibility pop
