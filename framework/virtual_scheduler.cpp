/*
 * A test scheduler whose clock moves only through AdvanceTo or Sleep. Timers are kept as due time,
 * interval and arming sequence number. Hand-overs from other threads wait in a mutex-guarded
 * queue, and Settle drains that queue until no busy source reports work. AdvanceTo alternates
 * Settle with firing the earliest due timer, so work handed over by one tick is done before the
 * next tick.
 */
#include "framework/virtual_scheduler.h"

#include <chrono>
#include <future>
#include <stdexcept>

#include "framework/guard.h"

namespace framework {

VirtualScheduler::VirtualScheduler() : uiThread_(std::this_thread::get_id()) {}

VirtualScheduler::~VirtualScheduler() = default;

void VirtualScheduler::Arm(TimerCore* timer, int intervalMs, int firstMs) {
  // Re-arming replaces the entry and takes a fresh sequence number, so it loses ties to timers
  // armed before it.
  timers_[timer] = Entry{nowMs_ + firstMs, intervalMs, ++seq_};
}

void VirtualScheduler::Disarm(TimerCore* timer) { timers_.erase(timer); }

void VirtualScheduler::InvokeBlocking(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == uiThread_) {
    fn();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back([&fn, &done] {
      fn();
      done.set_value();
    });
  }
  cv_.notify_all();
  // Waits until the test thread runs the queued call; fn and done stay alive on this stack until
  // then.
  finished.wait();
}

void VirtualScheduler::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  cv_.notify_all();
}

bool VirtualScheduler::RunOneHandOver() {
  std::function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    fn = std::move(queue_.front());
    queue_.pop_front();
  }
  RunGuarded(fn);
  return true;
}

int VirtualScheduler::AddBusySource(std::function<bool()> busy) {
  std::lock_guard lock(mutex_);
  busy_[nextBusyId_] = std::move(busy);
  return nextBusyId_++;
}

void VirtualScheduler::RemoveBusySource(int id) {
  std::lock_guard lock(mutex_);
  busy_.erase(id);
}

void VirtualScheduler::Notify() { cv_.notify_all(); }

void VirtualScheduler::Settle() {
  // Gives up after ten seconds of real time if a source keeps reporting busy.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    while (RunOneHandOver()) {
    }
    std::unique_lock lock(mutex_);
    bool anyBusy = !queue_.empty();
    for (auto& [id, busy] : busy_) anyBusy = anyBusy || busy();
    if (!anyBusy) return;
    if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("VirtualScheduler::Settle: a busy source never settled");
    // Waits at most 1 ms, so busy sources are polled again even without Notify.
    cv_.wait_for(lock, std::chrono::milliseconds(1));
  }
}

void VirtualScheduler::Advance(std::int64_t ms) { AdvanceTo(nowMs_ + ms); }

void VirtualScheduler::AdvanceTo(std::int64_t target) {
  for (;;) {
    Settle();
    TimerCore* next = nullptr;
    Entry best{};
    for (auto& [timer, entry] : timers_) {
      if (entry.due > target) continue;
      if (!next || entry.due < best.due || (entry.due == best.due && entry.seq < best.seq)) {
        next = timer;
        best = entry;
      }
    }
    if (!next) break;
    if (best.due > nowMs_) nowMs_ = best.due;
    // The next tick keeps the timer's phase and skips ticks that were missed
    // while the thread was blocked.
    auto& entry = timers_[next];
    // Interval 10, due 20, clock already at 45 through Sleep: 30, 40, then 50, so one late tick
    // fires and the phase is kept.
    std::int64_t due = entry.due + entry.interval;
    while (due <= nowMs_) due += entry.interval;
    entry.due = due;
    entry.seq = ++seq_;
    // The entry is updated before Fire, so a handler that disarms or re-arms its own timer has the
    // last word.
    next->Fire();
  }
  // The clock ends at the target even when no timer fell due.
  if (target > nowMs_) nowMs_ = target;
  Settle();
}

}  // namespace framework
