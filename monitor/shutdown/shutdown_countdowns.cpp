/*
 * Runs the two power-failure countdowns and starts the unattended shutdown when the running one
 * reaches zero. Each start records a wall-clock date-time for display and a monotonic start, from
 * which every tick works out RemainingTime afresh.
 */
#include "monitor/shutdown/shutdown_countdowns.h"

#include "monitor/common/date_time.h"

void ShutdownCountdowns::StartUtilityFaultCountdown() {
  UtilityFaultStart = clock_.Now();
  utilityFaultStartMs_ = clock_.MonotonicMs();
  c_.TiUPFault->SetEnabled(true);
}

void ShutdownCountdowns::StartBatteryLowCountdown() {
  // Example: a battery-low time of 5 min, with 12 min left, takes over; with 3 min left, it does
  // not.
  if (!(MinutesToDays(settings_.BatteryLowShutdownTime) < RemainingTime)) return;
  BatteryLowStart = clock_.Now();
  batteryLowStartMs_ = clock_.MonotonicMs();
  c_.TiUPFault->SetEnabled(false);
  c_.TiBatteryLow->SetEnabled(true);
}

void ShutdownCountdowns::TiUPFaultTick() { Tick(utilityFaultStartMs_, settings_.UtilityFaultShutdownTime); }

void ShutdownCountdowns::TiBatteryLowTick() { Tick(batteryLowStartMs_, settings_.BatteryLowShutdownTime); }

void ShutdownCountdowns::Tick(std::int64_t startMs, double minutes) {
  const double elapsed = static_cast<double>(clock_.MonotonicMs() - startMs) / kMillisecondsPerDay;
  RemainingTime = MinutesToDays(minutes) - elapsed;
  calls_.ShowCountdownTime(RemainingTime);
  // Negated so that a NaN time also counts as run out; the sequence stops both countdown timers,
  // so it starts only once.
  if (!(RemainingTime > 0) && settings_.SaveAuto) StartShutdownSequence();
}

void ShutdownCountdowns::StartShutdownSequence() {
  if (!settings_.SaveAuto) return;
  for (framework::Timer* timer :
       {c_.TiInit, c_.TiLinkAnim, c_.TiIconAnim, c_.TiGuage, c_.TiUPFault, c_.TiBatteryLow, c_.TiBackupTester})
    timer->SetEnabled(false);
  calls_.HidePopups();
  calls_.BeginClosing();
}
