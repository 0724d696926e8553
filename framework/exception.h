#pragma once
#include <stdexcept>
#include <string>

namespace framework {

// The program's general error class: caught at every event-handler boundary
// and shown in the message box; at start-up it ends the program.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

}  // namespace framework
