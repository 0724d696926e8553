#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/control.h"
#include "framework/picture.h"

class QSystemTrayIcon;

namespace framework {

class Form;

// The icon in the desktop's notification area, with its hint. On a desktop
// without a notification area the program runs on without it; the hint and
// the visible flag are still kept, so nothing else has to care.
class TrayIcon {
 public:
  TrayIcon(Form* owner, std::string name);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  const std::string& Name() const { return name_; }
  void SetIcon(const Picture& icon);
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // Whether the desktop has a notification area to show the icon in.
  static bool Available();
  // The icon is on view in the notification area.
  bool Shown() const { return icon_widget_ && visible_; }

  // Minimizes the application into the notification area: the main window
  // leaves the screen and the taskbar, only the icon remains.
  void MinimizeApplication();
  // Restores the application, shows it in front, then raises OnRestore.
  void RestoreApplication();
  bool ApplicationMinimized() const { return minimized_; }

  // Also raised when the window comes back by other ways (the taskbar, the
  // window manager).
  NotifyEvent OnRestore;
  NotifyEvent OnDblClick;  // also restores
  // A right-button release over the icon, with the screen position.
  std::function<void(int x, int y)> OnRightClick;

 private:
  friend class WindowStateWatcher;
  void WindowStateChanged();
  Form* owner_;
  std::string name_;
  std::string hint_;
  bool visible_ = false;
  bool minimized_ = false;
  Picture icon_;
  QSystemTrayIcon* icon_widget_ = nullptr;
};

}  // namespace framework
