#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/picture.h"
#include "framework/timer.h"

namespace framework {

enum class WindowState { Normal, Minimized };

// Virtual-key codes the forms use in key handlers (the values of the classic
// desktop key codes, so key tables read the same everywhere).
namespace keys {
constexpr int Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27, Space = 32, F4 = 115;
}

// A top-level window built from its description in the constructor of a
// derived class. Owns its controls and timers; destroys them, last created
// first, when it is destroyed.
class Form : public Container {
 public:
  explicit Form(std::string name);
  ~Form() override;

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  // No border, no caption bar, no system buttons.
  void SetBorderless(bool borderless);
  void SetClientSize(int width, int height);
  void SetPosition(int left, int top);
  void SetStayOnTop(bool onTop);
  // Which buttons the title bar offers besides closing (a bordered form).
  void SetBorderIcons(bool minimize, bool maximize);
  // Cuts the window to a rounded rectangle with corner ellipses of the size given.
  void SetRoundedRegion(int ellipseWidth, int ellipseHeight);
  void SetColor(Color color);
  // Whether Application::CreateForm shows the form (the description's Visible).
  void SetVisibleAtCreate(bool visible) { visibleAtCreate_ = visible; }
  bool VisibleAtCreate() const { return visibleAtCreate_; }

  void SetWindowState(WindowState state);
  WindowState GetWindowState() const;
  // Brings the form to the front and gives it the keyboard.
  void Activate();
  // Closes the window; closing the application's main form ends the event loop.
  void Close();

  // Moving a borderless window with the mouse: the press fixes where the
  // window stands and where the mouse is on the screen; each move while the
  // button is held puts the window there plus the mouse's way since. Screen
  // positions, not positions inside the window: a window manager moves a
  // window some time after it was asked to, and the mouse events that come
  // meanwhile are measured from where the window still stands, which would
  // throw the window ahead of the mouse.
  void DragFrom(Point screen);
  void DragTo(Point screen);

  // With key preview the form sees every key press before the focused control.
  void SetKeyPreview(bool preview);
  std::function<void(int key, ShiftState shift)> OnKeyDown;
  // Runs when the window has been closed (by Close or by the window system).
  NotifyEvent OnClose;

  // Paints a picture straight onto the window surface, above the controls,
  // until the same spot is painted with another one or the surface is cleared.
  // The picture is drawn from where it lives (it must outlive the painting),
  // so repainting a changed picture allocates nothing.
  void DrawOnSurface(int x, int y, const Picture* picture);
  void ClearSurface();
  // Lets the window show what lies beneath the picture painted at one spot,
  // as a control shown over it would.
  void ClearSurfaceAt(int x, int y);
  // Paints a picture onto the window as the screen shows it, past the
  // window's own painting: the cheapest way to change a small spot many
  // times a second (one small image request to the window system, no repaint
  // of the window). Nothing is remembered: when the window repaints that area
  // (uncovered, say) what lies beneath shows until the next paint. Where the
  // window system cannot take the picture so (no X server, an unusual
  // visual, a see-through picture), it is painted as DrawOnSurface does.
  void PaintOnScreen(int x, int y, const Picture* picture);
  // Whether the last PaintOnScreen went straight to the window system.
  bool PaintedOnScreen() const;

  // Whether anything of the window can be seen: shown, not minimized and
  // exposed (a window the window system reports as wholly covered is not).
  bool OnScreen() const;
  // fn(onScreen) runs whenever that changes; the id is for UnwatchScreen.
  int WatchScreen(std::function<void(bool onScreen)> fn);
  void UnwatchScreen(int id);

  // The window system's id of the form's window (created on demand).
  unsigned long NativeId();

  Timer* MakeTimer(std::string name, int intervalMs, bool enabled);
  void Adopt(std::unique_ptr<Control> control);
  Control* FindControl(const std::string& name) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::unique_ptr<Timer>> timers_;
  bool visibleAtCreate_ = false;
  Point dragWindow_, dragScreen_;
};

template <class T, class... Args>
T* Container::Make(std::string name, Args&&... args) {
  auto control = std::make_unique<T>(this, std::move(name), std::forward<Args>(args)...);
  T* raw = control.get();
  OwnerForm()->Adopt(std::move(control));
  return raw;
}

}  // namespace framework
