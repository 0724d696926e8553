#pragma once
#include <cstdint>
#include <functional>

#include "framework/timer.h"
#include "monitor/settings/settings.h"
#include "platform/clock.h"

// The two shutdown countdowns of a power failure and the start of the
// unattended shutdown when one of them runs out.
//
// The time left is worked out afresh on every tick from when the countdown
// started, on the monotonic clock: a late tick, a busy event loop or the
// one-second block of the port scan cannot stretch it, and neither can the
// wall clock being set (by the user or by time synchronisation) while the
// mains is off: an hour forward would otherwise shut down at once, an hour
// back would run the battery flat before the shutdown starts.
class ShutdownCountdowns {
 public:
  struct Controls {
    framework::Timer *TiUPFault, *TiBatteryLow;
    // Stopped when the shutdown sequence starts, so that no later alarm,
    // countdown or test interferes with it.
    framework::Timer *TiInit, *TiLinkAnim, *TiIconAnim, *TiGuage, *TiBackupTester;
  };
  struct Calls {
    std::function<void(double days)> ShowCountdownTime;
    // The alarm pop-up and the about box go out of the way of the closing.
    std::function<void()> HidePopups;
    // The closing of the user's applications, the first step of the sequence.
    std::function<void()> BeginClosing;
  };

  ShutdownCountdowns(const Controls& controls, Calls calls, const SettingsGroup& settings, platform::Clock& clock)
      : c_(controls), calls_(std::move(calls)), settings_(settings), clock_(clock) {}

  // The utility-failure countdown starts from its full time; the caller runs
  // one tick at once so that the display is current.
  void StartUtilityFaultCountdown();
  // The battery-low countdown takes over if its time is shorter than what is left.
  void StartBatteryLowCountdown();
  void TiUPFaultTick();
  void TiBatteryLowTick();
  // Only with automatic shutdown on; from here there is no way back.
  void StartShutdownSequence();
  // The operations the sequence sets going; a test may wrap one to watch it.
  Calls& Wiring() { return calls_; }

  // Date-times (days) at which the countdowns started, for display and logs.
  double UtilityFaultStart = 0, BatteryLowStart = 0;
  // Days left, as last worked out by either countdown; kept when they stop.
  double RemainingTime = 0;

 private:
  void Tick(std::int64_t startMs, double minutes);

  Controls c_;
  Calls calls_;
  const SettingsGroup& settings_;
  platform::Clock& clock_;
  std::int64_t utilityFaultStartMs_ = 0, batteryLowStartMs_ = 0;
};
