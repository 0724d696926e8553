#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/scheduler.h"

namespace framework {

// Virtual time for tests: nothing happens until the test advances the clock;
// then due timers fire in order of their due time (ties in the order they were
// armed). A late timer fires once and keeps its phase, as real timers do.
// Hand-overs from other threads are run whenever the scheduler settles.
class VirtualScheduler : public Scheduler {
 public:
  VirtualScheduler();
  ~VirtualScheduler() override;

  using Scheduler::Arm;
  void Arm(TimerCore* timer, int intervalMs, int firstMs) override;
  void Disarm(TimerCore* timer) override;
  void InvokeBlocking(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;

  std::int64_t NowMs() const override { return nowMs_; }
  // Moves time forward by ms, firing every timer that falls due meanwhile.
  void Advance(std::int64_t ms);
  void AdvanceTo(std::int64_t ms);
  // Time passes without any timer firing (a blocked user-interface thread).
  void Sleep(std::int64_t ms) { nowMs_ += ms; }

  // Runs hand-overs until every registered source says it is idle: makes the
  // work of helper threads (a port's event thread) deterministic in tests.
  void Settle();
  // A source of work from other threads; returns true while it may still
  // hand something over. Returns an id for RemoveBusySource.
  int AddBusySource(std::function<bool()> busy);
  void RemoveBusySource(int id);
  // Wakes Settle after a source changed state.
  void Notify();

  bool IsArmed(const TimerCore* timer) const { return timers_.count(const_cast<TimerCore*>(timer)) != 0; }

 private:
  struct Entry {
    std::int64_t due;
    int interval;
    std::uint64_t seq;
  };
  bool RunOneHandOver();

  std::int64_t nowMs_ = 0;
  std::uint64_t seq_ = 0;
  std::map<TimerCore*, Entry> timers_;
  std::thread::id uiThread_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<int, std::function<bool()>> busy_;
  int nextBusyId_ = 1;
};

}  // namespace framework
