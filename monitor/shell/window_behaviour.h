#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/popup_menu.h"
#include "framework/timer.h"
#include "framework/tray_icon.h"
#include "monitor/settings/settings.h"
#include "platform/shell_open.h"

// The main window's behaviour as a window: dragging it by its top strip,
// minimizing it to the notification area and restoring it, the tray icon's
// menu, the help page's links, and the guard against keyboard system
// commands.
class WindowBehaviour {
 public:
  struct Controls {
    framework::Form* window;
    framework::TrayIcon* TrayIcon1;
    framework::PopupMenu* PopupMenu1;
    framework::Timer* TiEnableForm;
    framework::Label *LaViewHelp, *LaAbout, *LaViewFile;  // the help page's links
  };

  // The window's operations this behaviour reaches.
  struct Calls {
    std::function<void()> SaveSettings;
    std::function<void()> ShowSavedFilesList;
    std::function<void()> ShowAboutBox;
  };

  WindowBehaviour(const Controls& controls, Calls calls, SettingsGroup& settings, platform::ShellOpen& shell)
      : c_(controls), calls_(std::move(calls)), settings_(settings), shell_(shell) {}

  // Dragging by the strip: x, y inside the strip where it was grabbed, and
  // the mouse's position on the screen.
  void DragStart(int x, int y, framework::Point screen);
  void DragMove(framework::Point screen);
  void DragEnd();

  // The minimize picture and the menu's "Minimize": into the notification
  // area (or the taskbar where there is none), remembered in the settings.
  void Minimize();
  // The tray icon restored the window (double click, a menu item, the system).
  void Restored();
  // The menu items, in their order.
  void SavedFilesListChosen();
  void RestoreChosen();
  // A right-button release over the tray icon, at a screen position.
  void OpenMenu(int x, int y);
  // A right-button release over the drag strip: without a notification area
  // the menu (and with it "Exit") is reached from the window itself.
  void StripRightClick(int screenX, int screenY);

  // The help page: the link under the mouse is white, the others grey;
  // nullptr when the mouse is around them.
  void Hover(const framework::Label* link);
  // helpDocument: where the help document lies.
  void OpenHelp(const std::string& helpDocument);

  // Alt with any key turns the window's input off for a second.
  void KeyDown(int key, framework::ShiftState shift);
  void TiEnableFormTick();

  bool Dragging = false;
  std::int32_t DragStartX = 0, DragStartY = 0;

 private:
  Controls c_;
  Calls calls_;
  SettingsGroup& settings_;
  platform::ShellOpen& shell_;
};
