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
  void SettleKeys() override;

 private:
  void* Display();  // Display*, opened on first use
  // A window manager reads the keys in its own time, and Openbox ends an
  // Alt+Tab without switching when Alt is already up by the time it reads the
  // Tab, which a loaded machine makes likely. So after a key the window
  // manager is asked a question (the frame extents of a window of ours) and
  // its answer awaited: it answers after it has read the key. A window
  // manager that cannot be asked is given a fixed pause.
  unsigned long probe_ = 0;  // the window whose frame extents are asked for
  std::string displayName_;
  void* display_ = nullptr;
  bool tried_ = false;
  int xtest_ = -1;  // -1 not yet asked, 0 missing, 1 present
};

}  // namespace platform
