#pragma once
#include <unordered_map>

#include "framework/scheduler.h"

class QTimer;

namespace framework {

// Timers and hand-overs on Qt's event loop.
class QtScheduler : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;
  void Arm(TimerCore* timer, int intervalMs) override;
  void Disarm(TimerCore* timer) override;
  void InvokeBlocking(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  std::int64_t NowMs() const override;

 private:
  std::unordered_map<TimerCore*, QTimer*> timers_;
};

}  // namespace framework
