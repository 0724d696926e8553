#pragma once
#include <cstdint>

// The four indicator codes the status refresh cycle derives from the UPS data
// record, and the power events it detects when they change. The numbers are
// those the rest of the window has always used for them.

enum class UpsMode : std::int8_t { Normal = 1, Bypass = 2, Boost = 3, Buck = 4, Battery = 6 };
enum class UpsStatus : std::int8_t { Normal = 1, Testing = 2, Fault = 3, Shutdown = 4 };
enum class BatteryState : std::int8_t { Normal = 1, Empty = 2 };
enum class AcState : std::int8_t { Normal = 1, Abnormal = 2 };

// What a change of the codes means for the user; each kind has its own alarm.
enum class PowerEvent : int {
  UtilityFailure = 1,
  BatteryLow = 2,
  PowerRestored = 3,
  BatteryRecovered = 4,
  UpsFailure = 5,
};
