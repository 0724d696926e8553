#pragma once
#include <string>

#include "platform/power.h"
#include "platform/processes.h"

namespace platform {

// How much of what the monitor does outside itself is only pretended.
enum class DryRunLevel {
  Off,
  // Power-off and the start of the shutdown helper only; keystrokes and the
  // foreground still go to the desktop (for watching application closing).
  PowerOnly,
  // Everything outside the monitor.
  All,
};

// MAINSGUARD_DRY_RUN: unset, empty or "0" is off, "power" is PowerOnly, any
// other value is All (so a mistyped value errs on the safe side).
DryRunLevel ParseDryRunLevel(const char* value);

// Stand in for the real services in a dry run: each request is answered as
// DryRun with the words of what would have happened, and nothing happens.
class DryRunPower : public Power {
 public:
  explicit DryRunPower(const Power& real) : real_(real) {}
  ActionResult PowerOff() override;
  std::string Describe() const override;

 private:
  const Power& real_;
};

class DryRunProcesses : public Processes {
 public:
  ActionResult Start(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace platform
