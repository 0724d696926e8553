#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

using WindowId = unsigned long;

// The keys the monitor presses in other programs' windows.
enum class Key { Alt, Control, Tab, Escape, F4, Return, V, S, Y };
const char* KeyName(Key key);

// What became of a request that acts on the desktop. A key press that did not
// happen must be visible to the caller, so failures carry the reason.
struct WindowOutcome {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
  static WindowOutcome Failed(std::string why) { return {false, std::move(why)}; }
};

// The desktop's windows, across applications.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The first top-level window (of any application and class) whose title is
  // exactly the text given; 0 when there is none.
  virtual WindowId FindTopLevelWindow(const std::string& title) = 0;

  // The window that has the keyboard now; 0 when none is known.
  virtual WindowId ForegroundWindow() = 0;
  // Asks the desktop to bring the window to the front and give it the keyboard.
  virtual WindowOutcome RequestForeground(WindowId window) = 0;
  // The process that owns the window; 0 when it does not say.
  virtual std::uint32_t WindowOwner(WindowId window) = 0;
  // The window this one belongs to (the owner of a dialog, the parent of a
  // child window); 0 for an application's own top-level window.
  virtual WindowId OwnerOrParent(WindowId window) = 0;
  // The window's title, at most 99 characters; empty when it has none.
  virtual std::string WindowTitle(WindowId window) = 0;
  // One key event, delivered to whatever window has the keyboard.
  virtual WindowOutcome SendKey(Key key, bool down) = 0;
  // Waits (bounded) until the desktop has read the key events sent so far,
  // where a key must have been handled before the next one comes (a window
  // manager's Alt+Tab).
  virtual void SettleKeys() {}
};

}  // namespace platform
