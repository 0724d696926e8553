#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "framework/form.h"

// A number the UPS reports as not available (a unit without that sensor
// answers "--.-"): shown as not available, never as 0.
inline constexpr double kNotAvailable = std::numeric_limits<double>::quiet_NaN();
inline bool Available(double value) { return !std::isnan(value); }

// The UPS data record: everything the monitor knows about the UPS. The
// protocol side writes it; the main window reads its fields directly. It has
// no operations: the parsers keep the derived fields in step. A plain value,
// so that a fresh record is one assignment away.
struct UpsRecord {
  // Identity, trimmed (at most 15, 10 and 10 characters); empty when the
  // unit does not tell it. A number field is kNotAvailable when the unit's
  // answer says it has no such reading.
  std::string ModelName;
  std::string Version;
  std::string Manufacturer;
  double BatteryVoltage = 0.0;       // V DC, after the battery noise filter
  double BatteryFullVoltage = 0.0;   // derived; -4.0 while the rated battery voltage is not valid
  double BatteryEmptyVoltage = 0.0;  // derived; -2.0 while the rated battery voltage is not valid
  double RatedBatteryVoltage = 0.0;  // V DC, 0 unless strictly between 0 and 999
  double InputVoltage = 0.0;         // V AC
  double InputFaultVoltage = 0.0;    // V AC
  double OutputVoltage = 0.0;        // V AC
  double InputFrequency = 0.0;       // Hz
  double LoadPercent = 0.0;          // %, after the load noise filter: always whole
  double RatedVoltage = 0.0;         // V AC, never negative
  double RatedCurrent = 0.0;         // A
  double RatedFrequency = 0.0;       // Hz
  double Temperature = 0.0;          // degrees C
  // Status flags, 0 or 1, leftmost flag character first.
  std::uint8_t UtilityFail = 0;
  std::uint8_t BatteryLow = 0;
  std::uint8_t BoostBuckActive = 0;
  std::uint8_t UpsFault = 0;
  std::uint8_t StandbyType = 0;
  std::uint8_t TestInProgress = 0;
  std::uint8_t ShutdownActive = 0;
  std::uint8_t BeeperOn = 0;
  std::string UpsTypeText;  // "Standby" or "On Line" once a status answer set StandbyType
  std::int32_t UpsConnected = 0;
};

// The window that holds the record, as the protocol window's base.
class TBaseDataForm : public framework::Form, public UpsRecord {
 public:
  explicit TBaseDataForm(std::string name = "BaseDataForm") : framework::Form(std::move(name)) {}
};
