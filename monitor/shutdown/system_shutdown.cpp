/*
 * Ends the unattended shutdown: FinishShutdown may order the UPS off after a delay and starts
 * TiTerm. TiTerm's third tick starts the helper program or requests power-off, reports the outcome
 * and closes the main window.
 */
#include "monitor/shutdown/system_shutdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double kShortestUpsDelay = 0.2;  // the settings page's own floor
constexpr double kLongestUpsDelay = 99;    // two digits of whole minutes
constexpr double kDeliveredUpsDelay = 1;
}  // namespace

double SystemShutdown::UpsShutdownDelay(double minutes) {
  // std::clamp passes a NaN through, so it is caught first; otherwise, for example, 0.1 becomes
  // 0.2 and 150 becomes 99.
  if (std::isnan(minutes)) return kDeliveredUpsDelay;
  return std::clamp(minutes, kShortestUpsDelay, kLongestUpsDelay);
}

std::string SystemShutdown::HelperPath(const std::string& startFolder) {
  // Example: "/opt/mg" gives "/opt/mg/haltwin"; an empty folder gives just "haltwin".
  return (startFolder.empty() || startFolder.back() == '/' ? startFolder : startFolder + "/") + "haltwin";
}

void SystemShutdown::FinishShutdown(UpsCommands& ups) {
  if (settings_.ShutdownUPS) {
    const double delay = UpsShutdownDelay(settings_.UPSShutdownGap);
    // Negated so that a NaN setting, which equals nothing, is reported too.
    if (!(delay == settings_.UPSShutdownGap)) {
      char text[160];
      std::snprintf(text, sizeof text, "UPS shutdown delay %g min cannot be sent; %g min sent instead",
                    settings_.UPSShutdownGap, delay);
      calls_.Log(text);
    }
    ups.ShutdownUps(delay);
  }
  calls_.TickShowNextTime();
  c_.TiTerm->SetEnabled(true);
}

void SystemShutdown::TiTermTick() {
  // Counts 0 and 1 return, so the third tick acts.
  if (TermTicks++ < 2) return;
  // Before anything that may wait (the message below): no tick may come again.
  c_.TiTerm->SetEnabled(false);
  const bool helper = windowsKind_ == SystemKind::LegacyHelper;
  const platform::ActionResult result = helper ? processes_.Start(HelperPath(startFolder_), {}) : power_.PowerOff();
  switch (result.outcome) {
    case platform::ActionResult::Outcome::Done:
      calls_.Log((helper ? "Shutdown helper: " : "Power-off requested: ") + result.text);
      break;
    case platform::ActionResult::Outcome::DryRun:
      calls_.Log(result.text);
      calls_.Show("Dry run: the computer stays on.\n" + result.text);
      break;
    case platform::ActionResult::Outcome::Failed:
      // Never pretended: the user finds the computer still running and must know why.
      calls_.Log(result.text);
      calls_.Show("Mainsguard could not switch the computer off.\n" + result.text);
      break;
  }
  // Reached in every outcome, so the monitor ends even when the computer stays on.
  calls_.CloseMainWindow();
}
