#pragma once
#include <cstdint>

struct TestPanelState {
  // The elapsed-time clock: 1 waiting for the test to start, 2 running, 3 ended.
  std::int32_t TestClockPhase = 1;
};
