#include "runtime/signals.h"

#include <initializer_list>

namespace qm {

SurvivedSignal::SurvivedSignal(int number) : number_(number) {
  // A handler ends with the start of another program, whereas SIG_IGN would be passed on to it.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  action.sa_flags = SA_RESTART;
  ::sigaction(number_, &action, &previous_);
}

SurvivedSignal::~SurvivedSignal() { ::sigaction(number_, &previous_, nullptr); }

DeferredSignals::DeferredSignals() {
  sigset_t deferred;
  ::sigemptyset(&deferred);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM}) {
    ::sigaddset(&deferred, number);
  }
  ::sigprocmask(SIG_BLOCK, &deferred, &previous_);
}

DeferredSignals::~DeferredSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace qm
