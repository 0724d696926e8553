#include "monitor/display/battery_capacity.h"

#include <algorithm>
#include <cmath>

#include "monitor/common/strtools.h"

std::int32_t CapacityPercent(double volts, double empty, double full) {
  const double whole = std::trunc((volts - empty) / (full - empty) * 100 + 0.5);
  return static_cast<std::int32_t>(std::clamp(whole, 0.0, 100.0));
}

void BatteryCapacity::LinkRestored() {
  DischargeDisplayDelay = 3;
  ChargeDisplayDelay = 5;
}

CapacityShown BatteryCapacity::Step(const TBaseDataForm& ups, UpsMode mode) {
  if (!(ups.BatteryFullVoltage > 1.0)) return {"NA", 0, std::nullopt};  // no valid ratings yet
  // A unit that does not tell its battery voltage leaves nothing to compute.
  if (!Available(ups.BatteryVoltage)) return {"NA", 0, std::nullopt};
  // An on-line UPS usually reports the voltage of one cell, but some report
  // the whole pack; no cell shows more than a few volts, so the value itself
  // says which it is.
  const bool pack = ups.StandbyType != 0 || ups.BatteryVoltage > kHighestCellVoltage;
  const double full = pack ? ups.BatteryFullVoltage : kOnLineCellFull;
  const double empty = pack ? ups.BatteryEmptyVoltage : kOnLineCellEmpty;
  ShownCapacity = CapacityPercent(ups.BatteryVoltage, empty, full);

  CapacityShown shown;
  const bool discharging = mode == UpsMode::Battery || mode == UpsMode::Bypass;
  shown.hint = discharging ? "Battery Capacity " + std::to_string(ShownCapacity) + "%"
                           : "Load Capacity " + Strtools::FormatAvailable(ups.LoadPercent) + "%";
  if (HoldCountdown > 0) {
    --HoldCountdown;
    return shown;
  }
  shown.text = std::to_string(ShownCapacity);
  shown.bar = ShownCapacity;
  return shown;
}
