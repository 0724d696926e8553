/*
 * Converts between Clock's day-count date-times and their parts. The fraction of a day becomes
 * hours down to milliseconds. Whole days go to and from a calendar date through a day count from
 * 1970.
 */
#include "platform/clock.h"

#include <cmath>
#include <cstdio>

namespace platform {

TimeOfDay DecodeTime(double dateTime) {
  double frac = dateTime - std::floor(dateTime);
  // Rounded to the millisecond, so 1/1440 is exactly one minute.
  long long ms = std::llround(frac * 86400000.0);
  // A fraction just under one day can round up to 86400000 ms, which would read as hour 24, so it
  // is held at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  // For example, 0.75 gives 64800000 ms, which splits into 18, 0, 0 and 0, that is 18:00:00.000.
  return TimeOfDay{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                   static_cast<int>(ms % 1000)};
}

const char* FormatHms(double dateTime, char (&buffer)[16]) {
  auto t = DecodeTime(dateTime);
  // Whole days are dropped by DecodeTime, so a value of a day or more prints only its time of day.
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buffer;
}

namespace {
// Days from 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day comes last.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
constexpr long long kUnixEpochDays = 25569;  // 1970-01-01 counted from 1899-12-30
}  // namespace

double EncodeDate(int year, int month, int day) {
  // For example, 1970-01-01 gives 0 from DaysFromCivil, plus 25569.
  return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDays);
}

Date DecodeDate(double dateTime) {
  // floor drops the time of day and rounds days before the base date downward. Adding 719468 makes
  // day 0 fall on 0000-03-01, the start of a 400-year era.
  long long z = static_cast<long long>(std::floor(dateTime)) - kUnixEpochDays + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Months 1 and 2 belong to the March-based year before, so one is added back to give the
  // calendar year.
  return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace platform
