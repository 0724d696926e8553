#pragma once
#include <cstdint>

// The refresh cycle's memory across ticks, kept for the whole run.
struct RefreshCycleState {
  bool LinkWasDown = true;        // the last tick saw no connection, or none ran yet
  std::uint8_t LastBeeperBit = 0;  // the beeper flag last shown in battery mode
};

// The two animations' positions.
struct AnimationState {
  bool BlinkPhase = false;
  std::int32_t LinkLightPos = 0;  // 0..23
  bool LinkLightRising = true;
};
