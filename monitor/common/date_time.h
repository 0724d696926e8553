#pragma once

// Date-times and durations are days in a double, the fraction being the time
// of day; the settings give their times in minutes.
constexpr double kMinutesPerDay = 1440.0;

constexpr double MinutesToDays(double minutes) { return minutes / kMinutesPerDay; }
constexpr double kMillisecondsPerDay = 86400000.0;
