#include "framework/timer.h"

#include "framework/guard.h"

namespace framework {

Timer::Timer(std::string name, int intervalMs, bool enabled, Scheduler* scheduler)
    : name_(std::move(name)), interval_(intervalMs), enabled_(enabled), scheduler_(scheduler) {}

Timer::~Timer() {
  if (armed_) scheduler_->Disarm(this);
}

void Timer::Update() {
  if (ShouldRun()) {
    if (!scheduler_) scheduler_ = &Scheduler::Current();
    scheduler_->Arm(this, interval_);
    armed_ = true;
  } else if (armed_) {
    scheduler_->Disarm(this);
    armed_ = false;
  }
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void Timer::SetInterval(int intervalMs) {
  if (intervalMs == interval_) return;
  interval_ = intervalMs;
  Update();
}

void Timer::SetOnTimer(std::function<void()> handler) {
  bool was = ShouldRun();
  onTimer_ = std::move(handler);
  if (ShouldRun() != was) Update();
}

void Timer::Fire() {
  if (!ShouldRun()) return;
  // Copy: the handler may replace itself.
  auto handler = onTimer_;
  RunGuarded(handler);
}

}  // namespace framework
