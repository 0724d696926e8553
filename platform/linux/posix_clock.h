/*
 * Clock on the POSIX realtime and monotonic clocks.
 */
#pragma once
#include "platform/clock.h"

namespace platform {

class PosixClock : public Clock {
 public:
  double Now() override;
  std::int64_t MonotonicMs() override;
  void Sleep(int ms) override;
};

}  // namespace platform
