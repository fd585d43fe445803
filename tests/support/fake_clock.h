// A library for LD_PRELOAD that spares tests the waiting: `sleep` returns at once and moves the
// process's wall clock forward instead, and nothing waits for the disk. On a lab's node a sleep
// still lasts while the service manager runs the reloads that were asked for, as they would fill
// the pause on a router.
//
// FAKE_CLOCK_SHIFT_SECONDS moves the wall clock further, in either direction.
// FAKE_CLOCK_SLEEP_LOG names a file that gets one line for each sleep, with its seconds.
// On a lab's node, the seconds in /lab/clock-shift move the clock of all processes while they run.
#pragma once

/// Forgets the sleeps of this process.
extern "C" __attribute__((visibility("default"))) void reset_fake_clock();
