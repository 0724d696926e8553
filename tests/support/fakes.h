#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/virtual_scheduler.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/power.h"
#include "platform/processes.h"
#include "platform/shell_open.h"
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
  // Virtual time itself: Shift does not move it.
  std::int64_t MonotonicMs() override { return scheduler_.NowMs(); }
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

// A desktop in memory: windows with owners, titles and owners/parents, one of
// them in front. Every request is recorded in `actions` in the order made
// ("key Alt down", "front 0x10"); tests script applications through the
// hooks, which run after a request has been recorded.
class FakeWindowSystem : public platform::WindowSystem {
 public:
  struct Window {
    std::uint32_t owner = 0;
    std::string title;
    platform::WindowId parent = 0;
  };

  platform::WindowId FindTopLevelWindow(const std::string& title) override {
    lookups.push_back(title);
    return titles.count(title) ? 0x100 + static_cast<platform::WindowId>(lookups.size()) : 0;
  }
  platform::WindowId ForegroundWindow() override { return foreground; }
  platform::WindowOutcome RequestForeground(platform::WindowId window) override {
    actions.push_back("front " + Hex(window));
    if (!failure.empty()) return platform::WindowOutcome::Failed(failure);
    foreground = window;
    if (onForeground) onForeground(window);
    return {};
  }
  std::uint32_t WindowOwner(platform::WindowId window) override {
    auto it = windows.find(window);
    return it == windows.end() ? 0 : it->second.owner;
  }
  platform::WindowId OwnerOrParent(platform::WindowId window) override {
    auto it = windows.find(window);
    return it == windows.end() ? 0 : it->second.parent;
  }
  std::string WindowTitle(platform::WindowId window) override {
    auto it = windows.find(window);
    return it == windows.end() ? std::string() : it->second.title.substr(0, 99);
  }
  platform::WindowOutcome SendKey(platform::Key key, bool down) override {
    actions.push_back(std::string("key ") + platform::KeyName(key) + (down ? " down" : " up"));
    if (!failure.empty()) return platform::WindowOutcome::Failed(failure);
    if (onKey) onKey(key, down);
    return {};
  }

  // The key events recorded since the given action, as "Alt+ Tab+ Tab- Alt-".
  std::string KeysSince(std::size_t from) const {
    std::string out;
    for (std::size_t i = from; i < actions.size(); ++i) {
      const std::string& a = actions[i];
      if (a.rfind("key ", 0) != 0) continue;
      const auto space = a.rfind(' ');
      if (!out.empty()) out += ' ';
      out += a.substr(4, space - 4) + (a.substr(space + 1) == "down" ? "+" : "-");
    }
    return out;
  }
  static std::string Hex(platform::WindowId w) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx", w);
    return buffer;
  }

  std::set<std::string> titles;
  std::vector<std::string> lookups;
  std::map<platform::WindowId, Window> windows;
  platform::WindowId foreground = 0;
  std::vector<std::string> actions;
  // While set, every action fails with this reason (and changes nothing).
  std::string failure;
  std::function<void(platform::Key, bool)> onKey;
  std::function<void(platform::WindowId)> onForeground;
};

class FakeSystemInfo : public platform::SystemInfo {
 public:
  platform::SystemVersion Version() override { return version; }
  unsigned CurrentThreadId() override { return threadId; }
  platform::SystemVersion version{"Linux", 6, 1, true, true};
  unsigned threadId = 4242;
};

// Records each power-off request and answers with `answer`.
class RecordingPower : public platform::Power {
 public:
  platform::ActionResult PowerOff() override {
    ++powerOffs;
    return answer;
  }
  std::string Describe() const override { return "recorded power-off"; }
  int powerOffs = 0;
  platform::ActionResult answer{platform::ActionResult::Outcome::Done, "powered off"};
};

// Records each program start and answers with `answer`.
class RecordingProcesses : public platform::Processes {
 public:
  struct Started {
    std::string program;
    std::vector<std::string> arguments;
  };
  platform::ActionResult Start(const std::string& program, const std::vector<std::string>& arguments) override {
    started.push_back({program, arguments});
    return answer;
  }
  std::vector<Started> started;
  platform::ActionResult answer{platform::ActionResult::Outcome::Done, "started"};
};

// Records the documents it was asked to open.
class FakeShellOpen : public platform::ShellOpen {
 public:
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace testing_support
