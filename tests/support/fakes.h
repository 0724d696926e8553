#pragma once
#include <set>
#include <string>
#include <vector>

#include "framework/virtual_scheduler.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/system_info.h"
#include "platform/window_system.h"

namespace testing_support {

// A clock that reads the virtual scheduler's time: a fixed start date plus
// the virtual milliseconds. Sleep moves virtual time without running timers.
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(framework::VirtualScheduler& scheduler, double start = platform::EncodeDate(2026, 12, 12) + 0.5)
      : scheduler_(scheduler), start_(start) {}
  double Now() override { return start_ + static_cast<double>(scheduler_.NowMs()) / 86400000.0; }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    scheduler_.Sleep(ms);
  }
  // Moves the wall clock without virtual time passing (a user setting the clock).
  void Shift(double days) { start_ += days; }
  std::vector<int> sleeps;

 private:
  framework::VirtualScheduler& scheduler_;
  double start_;
};

class FakeLocale : public platform::Locale {
 public:
  char DecimalSeparator() override { return separator; }
  char separator = '.';
};

class FakeWindowSystem : public platform::WindowSystem {
 public:
  platform::WindowId FindTopLevelWindow(const std::string& title) override {
    lookups.push_back(title);
    return titles.count(title) ? 0x100 + static_cast<platform::WindowId>(lookups.size()) : 0;
  }
  std::set<std::string> titles;
  std::vector<std::string> lookups;
};

class FakeSystemInfo : public platform::SystemInfo {
 public:
  platform::SystemVersion Version() override { return version; }
  unsigned CurrentThreadId() override { return threadId; }
  platform::SystemVersion version{"Linux", 6, 1, true, true};
  unsigned threadId = 4242;
};

}  // namespace testing_support
