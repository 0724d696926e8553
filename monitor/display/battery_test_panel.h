#pragma once
#include <cstdint>

struct TestPanelState {
  // The elapsed-time clock: waiting for the UPS to report the test, running, ended.
  enum class ClockPhase : std::int32_t { Waiting = 1, Running = 2, Ended = 3 };
  ClockPhase TestClockPhase = ClockPhase::Waiting;
};
