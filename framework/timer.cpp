#include "framework/timer.h"

#include "framework/form.h"
#include "framework/guard.h"

namespace framework {

Timer::Timer(std::string name, int intervalMs, bool enabled, Scheduler* scheduler)
    : name_(std::move(name)), interval_(intervalMs), enabled_(enabled), scheduler_(scheduler) {}

Timer::~Timer() {
  if (paintsOn_) paintsOn_->UnwatchScreen(watchId_);
  if (armed_) scheduler_->Disarm(this);
}

Scheduler& Timer::UsedScheduler() {
  if (!scheduler_) scheduler_ = &Scheduler::Current();
  return *scheduler_;
}

void Timer::Update() {
  if (ShouldRun() && !offScreen_) {
    UsedScheduler().Arm(this, interval_);
    armed_ = true;
    nextTickMs_ = scheduler_->NowMs() + interval_;
  } else if (armed_) {
    scheduler_->Disarm(this);
    armed_ = false;
  }
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Ticks left out count from when there were ticks to leave out.
  if (enabled && offScreen_) offScreenSinceMs_ = UsedScheduler().NowMs();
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
  // The schedulers keep a late timer's phase and leave out the ticks it missed.
  lastTickMs_ = UsedScheduler().NowMs();
  if (interval_ > 0) {
    nextTickMs_ += interval_;
    if (nextTickMs_ <= lastTickMs_) nextTickMs_ += (lastTickMs_ - nextTickMs_) / interval_ * interval_ + interval_;
  }
  // Copy: the handler may replace itself.
  auto handler = onTimer_;
  RunGuarded(handler);
  skipped_ = 0;
}

void Timer::NextTickIn(int ms) {
  if (!armed_) return;
  scheduler_->Arm(this, interval_, ms);
  nextTickMs_ = scheduler_->NowMs() + ms;
}

std::int64_t Timer::NowMs() { return UsedScheduler().NowMs(); }

void Timer::PaintsOnlyOn(Form& form) {
  if (paintsOn_) paintsOn_->UnwatchScreen(watchId_);
  paintsOn_ = &form;
  watchId_ = form.WatchScreen([this](bool onScreen) { ScreenChanged(onScreen); });
  ScreenChanged(form.OnScreen());
}

void Timer::ScreenChanged(bool onScreen) {
  if (onScreen == !offScreen_) return;
  if (!onScreen) {
    offScreen_ = true;
    offScreenSinceMs_ = UsedScheduler().NowMs();
    Update();
    return;
  }
  offScreen_ = false;
  if (!ShouldRun()) return;
  // Told to the next tick, which comes one interval from now as after any start.
  skipped_ = (UsedScheduler().NowMs() - offScreenSinceMs_) / interval_;
  Update();
}

}  // namespace framework
