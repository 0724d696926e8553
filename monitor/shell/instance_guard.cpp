/*
 * Looks for a top-level window with any guarded title; if one exists, it shows a message and
 * refuses start-up.
 */
#include "monitor/shell/instance_guard.h"

#include "framework/message_box.h"
#include "platform/services.h"
#include "platform/window_system.h"

bool StartupRefused() {
  // All three are looked up before any is tested.
  auto& windows = platform::windows();
  const bool found[] = {windows.FindTopLevelWindow("Mainsguard31") != 0,
                        windows.FindTopLevelWindow("Mainsguard20") != 0,
                        windows.FindTopLevelWindow("MainsguardRunning") != 0};
  if (!(found[0] || found[1] || found[2])) return false;
  framework::MessageBox::Show("Can't Mutilplite Load Mainsguard");
  return true;
}
