// Lets many processes do the same thing at the same moment.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace qm {

/// Runs `work(0)` to `work(count - 1)`, each in a process of its own, and counts the true answers.
inline int race(int count, const std::function<bool(int)>& work) {
  int gate[2];
  if (::pipe(gate) != 0) return -1;
  for (int number = 0; number < count; ++number) {
    if (::fork() != 0) continue;
    ::close(gate[1]);
    char nothing = 0;
    ::_exit(::read(gate[0], &nothing, 1) == 0 && work(number) ? 0 : 1);
  }
  ::close(gate[1]);
  ::close(gate[0]);
  int winners = 0;
  for (int status = 0; ::wait(&status) > 0;) winners += status == 0 ? 1 : 0;
  return winners;
}

}  // namespace qm
