/*
 * Reads the system's wall and monotonic clocks and sleeps. The wall time is given as Clock's
 * day-count date-time in local time.
 */
#include "platform/linux/posix_clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace platform {

double PosixClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  // The calendar fields come from whole seconds only; the nanoseconds are added back as a fraction
  // of a second below.
  localtime_r(&ts.tv_sec, &local);
  double days = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
  return days + seconds / 86400.0;
}

std::int64_t PosixClock::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void PosixClock::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
