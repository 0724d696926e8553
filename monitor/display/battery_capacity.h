#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "monitor/display/status_codes.h"
#include "monitor/protocol/base_data_form.h"

// Reference voltages of an on-line UPS, which reports the voltage of one cell.
constexpr double kOnLineCellFull = 2.266666;
constexpr double kOnLineCellEmpty = 1.666666;
// Above this an on-line UPS's battery voltage is that of the whole pack.
constexpr double kHighestCellVoltage = 3.0;

// Percent of the line from empty to full, rounded, clamped to 0..100.
std::int32_t CapacityPercent(double volts, double empty, double full);

// What one step of the capacity model shows.
struct CapacityShown {
  std::optional<std::string> text;  // the capacity's caption; none while the display is held
  std::int32_t bar = 0;             // the capacity bar's percent, with the text
  std::optional<std::string> hint;  // the notification-area hint; none without valid ratings
};

// The battery capacity: the battery voltage's place on a straight line from
// an empty to a full reference. For a few ticks after the UPS switches into
// or out of battery operation the shown capacity is held, while the voltage
// settles.
class BatteryCapacity {
 public:
  // The link came back: the holds after the next switch, in ticks.
  void LinkRestored();
  void EnterBatteryMode() { HoldCountdown = DischargeDisplayDelay; }
  void LeaveBatteryMode() { HoldCountdown = ChargeDisplayDelay; }
  // Once per connected refresh tick, with the mode just derived.
  CapacityShown Step(const TBaseDataForm& ups, UpsMode mode);

  std::int32_t DischargeDisplayDelay = 0, ChargeDisplayDelay = 0;
  std::int32_t HoldCountdown = 0;  // ticks during which the shown capacity is held
  std::int32_t ShownCapacity = 0;  // the capacity of the current tick
};
