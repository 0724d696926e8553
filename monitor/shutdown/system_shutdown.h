#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/timer.h"
#include "monitor/protocol/ups_commands.h"
#include "monitor/settings/settings.h"
#include "monitor/shell/main_form.h"
#include "platform/power.h"
#include "platform/processes.h"

// The end of an unattended shutdown: the UPS is told to switch its output off
// after a delay, and about three seconds later the system is powered off (or
// the legacy helper is started to do it) and the monitor ends.
class SystemShutdown {
 public:
  struct Controls {
    framework::Timer* TiTerm;
  };
  struct Calls {
    // Ticks "Display Saved Files List On Mainsguard Restart " of the saved files dialog.
    std::function<void()> TickShowNextTime;
    // A line in the transport window's log.
    std::function<void(const std::string&)> Log;
    // Tells the user, and waits until the message is read.
    std::function<void(const std::string&)> Show;
    // Closes the main window, which ends the program.
    std::function<void()> CloseMainWindow;
  };

  // windowsKind and startFolder are the window's, read when the power-off is due.
  SystemShutdown(const Controls& controls, Calls calls, const SettingsGroup& settings, const SystemKind& windowsKind,
                 const std::string& startFolder, platform::Power& power, platform::Processes& processes)
      : c_(controls),
        calls_(std::move(calls)),
        settings_(settings),
        windowsKind_(windowsKind),
        startFolder_(startFolder),
        power_(power),
        processes_(processes) {}

  void FinishShutdown(UpsCommands& ups);
  void TiTermTick();

  // The delay the switch-off command can carry nearest to the one asked for:
  // from 0.2 minutes (time for the system to go down first) to 99.
  static double UpsShutdownDelay(double minutes);
  // The legacy helper, beside the monitor in its start-up folder.
  static std::string HelperPath(const std::string& startFolder);

  // TiTerm's ticks over the program's life; never reset.
  std::int32_t TermTicks = 0;

 private:
  Controls c_;
  Calls calls_;
  const SettingsGroup& settings_;
  const SystemKind& windowsKind_;
  const std::string& startFolder_;
  platform::Power& power_;
  platform::Processes& processes_;
};
