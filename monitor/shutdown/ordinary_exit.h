#pragma once
#include <cstdint>
#include <functional>

#include "framework/form.h"
#include "framework/timer.h"
#include "monitor/protocol/ups_commands.h"

// The ordinary exit: ends a battery test the UPS may be running, shows the
// closing pop-up and closes the main window a few seconds later. It ends only
// the monitor, never the system.
class OrdinaryExit {
 public:
  struct Controls {
    framework::Form* window;  // closed at the end, which ends the program
    framework::Timer* TiCloseDelay;
  };
  struct Calls {
    std::function<void(int seconds)> ShowClosing;  // the closing pop-up
  };

  OrdinaryExit(const Controls& controls, Calls calls) : c_(controls), calls_(std::move(calls)) {}

  void Begin(int seconds, UpsCommands& ups);
  void TiCloseDelayTick();

  std::int32_t CloseDelay = 0;  // whole seconds left before the window closes

 private:
  Controls c_;
  Calls calls_;
};
