// The periodic jobs that repair what goes wrong with radios in the field. Each leaves a banner
// event.
#pragma once

#include <optional>

#include "runtime/clock.h"

namespace qm {

/// Resets grow rarer the longer no station has been seen, and stop after a week: by then the
/// stations are more likely gone than locked out.
bool is_reset_allowed(Minutes since_stations_seen, std::optional<Minutes> since_last_reset);

/// Restarts the radios when an access point's packet counters have stood still since the last run.
void repair_stalled_access_point();

/// Frees a radio from a fixed channel in the weather-radar range, where it may not send at all.
void repair_weather_radar_channels();

/// Lets an access point that radar detection has driven indoors try its configured channel again.
void return_to_outdoor_channel();

}  // namespace qm
