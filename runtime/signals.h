// Changing for a while what signals do to this process.
#pragma once

#include <csignal>

namespace qm {

/// Keeps one signal from ending this process while the object lives. Programs started meanwhile
/// still meet the signal as usual.
class SurvivedSignal {
 public:
  explicit SurvivedSignal(int number);
  SurvivedSignal(const SurvivedSignal&) = delete;
  SurvivedSignal& operator=(const SurvivedSignal&) = delete;
  ~SurvivedSignal();

 private:
  int number_;
  struct sigaction previous_ {};
};

/// Puts off the signals that ask a program to end until the object dies, so that work which must
/// be undone is undone first. Declare it before the guard that does the undoing.
class DeferredSignals {
 public:
  DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;
  ~DeferredSignals();

 private:
  sigset_t previous_{};
};

}  // namespace qm
