#pragma once
#include <string>

namespace platform {

using WindowId = unsigned long;

// The desktop's windows, across applications.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The first top-level window (of any application and class) whose title is
  // exactly the text given; 0 when there is none.
  virtual WindowId FindTopLevelWindow(const std::string& title) = 0;
};

}  // namespace platform
