// The door to time: the wall clock, the uptime and sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace qm {

using Seconds = std::chrono::seconds;
using Minutes = std::chrono::duration<std::int64_t, std::ratio<60>>;
using WallTime = std::chrono::system_clock::time_point;

/// A moment as whole minutes since boot. It means nothing after a reboot.
using Uptime = Minutes;

WallTime now();

/// Whole seconds since the epoch.
Seconds epoch_seconds(WallTime time = now());

/// The local time, by a pattern of `strftime`.
std::string format_time(WallTime time, const char* pattern);

/// The local time as the platform's `date` prints it: Fri Feb 26 09:11:21 CET 2021.
std::string date_text(WallTime time = now());

Seconds get_uptime_seconds();
Uptime get_uptime_minutes();

void sleep_for(Seconds duration);

}  // namespace qm
