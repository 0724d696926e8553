#pragma once
#include <string>

#include "platform/window_system.h"

namespace platform {

// The X11 desktop, through its own connection to the display named by
// DISPLAY (or the one given).
class X11WindowSystem : public WindowSystem {
 public:
  explicit X11WindowSystem(const std::string& display = {});
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  bool Connected();
  WindowId FindTopLevelWindow(const std::string& title) override;

 private:
  void* Display();  // Display*, opened on first use
  std::string displayName_;
  void* display_ = nullptr;
  bool tried_ = false;
};

}  // namespace platform
