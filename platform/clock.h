#pragma once
#include <cstdint>

namespace platform {

// Date-times are days since 1899-12-30 in a double, the fraction being the
// time of day (local time); one minute is 1/1440.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;
  // Milliseconds from an arbitrary origin that only moves forward: setting
  // the wall clock does not move it. For spans that must not jump.
  virtual std::int64_t MonotonicMs() = 0;
  // Blocks the calling thread (a virtual clock only moves its time on).
  virtual void Sleep(int ms) = 0;
};

// Splits a date-time into its parts, for formatting.
struct TimeOfDay {
  int hour, minute, second, millisecond;
};
TimeOfDay DecodeTime(double dateTime);
// "hh:mm:ss" of a date-time or a duration below one day.
const char* FormatHms(double dateTime, char (&buffer)[16]);
// Days since 1899-12-30 of a calendar date (for fixtures and fakes).
double EncodeDate(int year, int month, int day);
struct Date {
  int year, month, day;
};
Date DecodeDate(double dateTime);

}  // namespace platform
