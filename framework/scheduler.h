#pragma once
#include <cstdint>
#include <functional>

namespace framework {

// What a scheduler fires: one per framework::Timer.
class TimerCore {
 public:
  virtual ~TimerCore() = default;
  virtual void Fire() = 0;
};

// Runs the timers and the hand-overs from other threads on the user-interface
// thread. The real one is Qt's event loop; the virtual one (tests) moves a
// virtual clock forward and fires due timers in order.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // (Re)starts a periodic timer: the first tick is one interval from now.
  void Arm(TimerCore* timer, int intervalMs) { Arm(timer, intervalMs, intervalMs); }
  // (Re)starts a periodic timer whose first tick is firstMs from now.
  virtual void Arm(TimerCore* timer, int intervalMs, int firstMs) = 0;
  virtual void Disarm(TimerCore* timer) = 0;

  // From any thread: runs fn on the user-interface thread and returns when it
  // has run. Called on the user-interface thread itself it runs fn at once.
  virtual void InvokeBlocking(const std::function<void()>& fn) = 0;
  // From any thread: runs fn on the user-interface thread later.
  virtual void Post(std::function<void()> fn) = 0;
  // Milliseconds on the scheduler's own clock, for measuring spans only.
  virtual std::int64_t NowMs() const = 0;

  // The scheduler that new timers use. Defaults to the Qt scheduler once an
  // Application exists; tests install a VirtualScheduler.
  static Scheduler& Current();
  static void SetCurrent(Scheduler* scheduler);
  static bool HasCurrent();
};

}  // namespace framework
