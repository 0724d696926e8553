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
  using Scheduler::Arm;
  void Arm(TimerCore* timer, int intervalMs, int firstMs) override;
  void Disarm(TimerCore* timer) override;
  void InvokeBlocking(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  std::int64_t NowMs() const override;

 private:
  struct Armed {
    QTimer* timer = nullptr;
    int intervalMs = 0;  // after the first tick, which may come sooner or later
  };
  std::unordered_map<TimerCore*, Armed> timers_;
};

}  // namespace framework
