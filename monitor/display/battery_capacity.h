#pragma once
#include <cstdint>

// Reference voltages of an on-line UPS, which reports the voltage of one cell.
constexpr double kOnLineCellFull = 2.266666;
constexpr double kOnLineCellEmpty = 1.666666;

struct BatteryModelState {
  std::int32_t HoldCountdown = 0;  // ticks during which the shown capacity is held
  std::int32_t ShownCapacity = 0;  // the capacity of the current tick
};

// Percent of the line from empty to full, rounded, clamped to 0..100.
std::int32_t CapacityPercent(double volts, double empty, double full);
