#include "monitor/protocol/base_data_form.h"

void TBaseDataForm::SetRatedBatteryVoltage(double volts) {
  RatedBatteryVoltage = volts;
  BatteryEmptyVoltage = RatedBatteryVoltage * 5.0 / 6.0;
  BatteryFullVoltage = BatteryEmptyVoltage * 1.36;
  // Written as "not inside" so that anything that is not a plain number in
  // range also falls back to the sentinels.
  if (!(RatedBatteryVoltage > 0.0) || !(RatedBatteryVoltage < 999.0)) {
    RatedBatteryVoltage = 0.0;
    BatteryEmptyVoltage = -2.0;
    BatteryFullVoltage = -4.0;
  }
}

void TBaseDataForm::SetStandbyType(std::uint8_t flag) {
  StandbyType = flag;
  UpsTypeText = StandbyType == 1 ? "Standby" : "On Line";
}
