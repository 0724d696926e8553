#pragma once
#include <string>
#include <vector>

#include "platform/power.h"

namespace platform {

// Starts programs. Never through a shell: the arguments reach the program as
// they are.
class Processes {
 public:
  virtual ~Processes() = default;
  // Starts the program and does not wait for it. Done once it runs; failed
  // when it cannot be started (missing, not executable).
  virtual ActionResult Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// "program arg1 arg2", for logs.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
