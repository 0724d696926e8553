#pragma once
#include <string>

#include "platform/window_system.h"

namespace platform {

// The X11 desktop, through its own connection to the display named by
// DISPLAY (or the one given). Errors of the X server are caught per call:
// a query that meets one answers "none", an action reports it.
class X11WindowSystem : public WindowSystem {
 public:
  explicit X11WindowSystem(const std::string& display = {});
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  bool Connected();
  WindowId FindTopLevelWindow(const std::string& title) override;
  WindowId ForegroundWindow() override;
  WindowOutcome RequestForeground(WindowId window) override;
  std::uint32_t WindowOwner(WindowId window) override;
  WindowId OwnerOrParent(WindowId window) override;
  std::string WindowTitle(WindowId window) override;
  WindowOutcome SendKey(Key key, bool down) override;

 private:
  void* Display();  // Display*, opened on first use
  std::string displayName_;
  void* display_ = nullptr;
  bool tried_ = false;
  int xtest_ = -1;  // -1 not yet asked, 0 missing, 1 present
};

}  // namespace platform
