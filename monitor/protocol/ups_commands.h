#pragma once
#include <cstdint>

// The commands the window sends to the UPS. The protocol window queues each
// for its next write; none is answered.
class UpsCommands {
 public:
  virtual ~UpsCommands() = default;
  virtual void TestTenSeconds() = 0;
  virtual void TestMinutes(std::int32_t minutes) = 0;
  virtual void TestUntilLow() = 0;
  virtual void CancelTest() = 0;
  virtual void ToggleBeeper() = 0;
  // Switches the UPS output off after the given minutes.
  virtual void ShutdownUps(double minutes) = 0;
};
