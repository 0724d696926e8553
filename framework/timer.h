#pragma once
#include <functional>
#include <string>

#include "framework/scheduler.h"

namespace framework {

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

 private:
  bool ShouldRun() const { return enabled_ && interval_ > 0 && static_cast<bool>(onTimer_); }
  void Update();

  std::string name_;
  int interval_;
  bool enabled_;
  bool armed_ = false;
  std::function<void()> onTimer_;
  Scheduler* scheduler_;
};

}  // namespace framework
