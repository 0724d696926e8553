#pragma once
#include "platform/processes.h"

namespace platform {

// Starts programs with posix_spawn, without a shell and without waiting.
class SpawnProcesses : public Processes {
 public:
  ActionResult Start(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace platform
