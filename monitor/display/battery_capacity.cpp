// The battery capacity: the battery voltage's place on a straight line from
// an empty to a full reference, held for a few ticks after the UPS switches
// into or out of battery operation.
#include "monitor/display/battery_capacity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "monitor/common/strtools.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/main_form.h"

std::int32_t CapacityPercent(double volts, double empty, double full) {
  const double whole = std::trunc((volts - empty) / (full - empty) * 100 + 0.5);
  return static_cast<std::int32_t>(std::clamp(whole, 0.0, 100.0));
}

void TMainForm::CapacityStep(UpsMode mode) {
  const TMegaDataForm& ups = *MegaData;
  if (!(ups.BatteryFullVoltage > 1.0)) {
    // No valid ratings yet.
    Label4->SetCaption("NA");
    ShowCapacityBar(0);
    return;
  }
  // An on-line UPS reports the voltage of one cell.
  const bool standby = ups.StandbyType != 0;
  const double full = standby ? ups.BatteryFullVoltage : kOnLineCellFull;
  const double empty = standby ? ups.BatteryEmptyVoltage : kOnLineCellEmpty;
  BatteryModel.ShownCapacity = CapacityPercent(ups.BatteryVoltage, empty, full);

  const bool discharging = mode == UpsMode::Battery || mode == UpsMode::Bypass;
  TrayIcon1->SetHint(discharging ? "Battery Capacity " + std::to_string(BatteryModel.ShownCapacity) + "%"
                                 : "Load Capacity " + Strtools::FormatGeneral(ups.LoadPercent) + "%");

  if (BatteryModel.HoldCountdown > 0) {
    --BatteryModel.HoldCountdown;
    return;
  }
  Label4->SetCaption(std::to_string(BatteryModel.ShownCapacity));
  ShowCapacityBar(BatteryModel.ShownCapacity);
}
