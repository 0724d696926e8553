#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/scheduler.h"

namespace framework {

class Form;

// The class library's timer: Enabled, Interval, OnTimer. Enabling an enabled
// timer does not restart it; changing the interval restarts it; ticks never
// pile up. It runs only while enabled, with an interval above 0 and a handler.
class Timer : public TimerCore {
 public:
  Timer(std::string name, int intervalMs, bool enabled, Scheduler* scheduler = nullptr);
  ~Timer() override;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int intervalMs);
  void SetOnTimer(std::function<void()> handler);
  const std::string& Name() const { return name_; }

  // One tick now, as the scheduler does it (errors shown, not thrown).
  void Fire() override;

  // While running: the next tick comes ms from now, the ones after it an
  // interval apart. Otherwise nothing happens.
  void NextTickIn(int ms);
  // On the scheduler's clock: now, the last tick (far in the past before the
  // first), and the next one as scheduled while running.
  std::int64_t NowMs();
  std::int64_t LastTickMs() const { return lastTickMs_; }
  std::int64_t NextTickMs() const { return nextTickMs_; }

  // For a timer that does nothing but paint on form: while no part of the
  // form can be seen it does not wake the program at all (Enabled keeps what
  // was set); when the form comes back into view it runs as before, and its
  // first tick tells in Skipped() how many ticks it left out.
  void PaintsOnlyOn(Form& form);
  // During that first tick back: the ticks left out; otherwise 0.
  std::int64_t Skipped() const { return skipped_; }

 private:
  bool ShouldRun() const { return enabled_ && interval_ > 0 && static_cast<bool>(onTimer_); }
  void Update();
  void ScreenChanged(bool onScreen);
  Scheduler& UsedScheduler();

  std::string name_;
  int interval_;
  bool enabled_;
  bool armed_ = false;
  std::int64_t lastTickMs_ = INT64_MIN / 2;
  std::int64_t nextTickMs_ = 0;
  std::function<void()> onTimer_;
  Scheduler* scheduler_;

  Form* paintsOn_ = nullptr;
  int watchId_ = 0;
  bool offScreen_ = false;
  std::int64_t offScreenSinceMs_ = 0;
  std::int64_t skipped_ = 0;
};

}  // namespace framework
