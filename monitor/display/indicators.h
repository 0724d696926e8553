#pragma once
#include <array>

#include "framework/controls.h"
#include "framework/picture.h"
#include "monitor/display/status_codes.h"

// The four status indicators: each code's icon, blink frame, text and, for
// some codes, the block diagram. Loads happen in that order, so a missing
// picture raises before the text changes.
class StatusIndicators {
 public:
  struct Controls {
    framework::Image *ImUpsMode, *ImUpsStatus, *ImBatteryStatus, *ImACStatus;
    framework::Label *LaUpsMode, *LaUpsStatus, *LaBatteryStatus, *LaACStatus;
    framework::Image* ImBlockDia;
  };

  explicit StatusIndicators(const Controls& controls) : c_(controls) {}

  void ShowUpsMode(UpsMode code);
  void ShowUpsStatus(UpsStatus code);
  void ShowBatteryStatus(BatteryState code);
  // With the status shown now: power back during a test shows the test diagram again.
  void ShowAcStatus(AcState code, UpsStatus current);

  // The second picture of each indicator (UPS mode, UPS status, battery, AC),
  // painted over its slot every other blink tick.
  std::array<framework::Picture, 4> BlinkFrames;

 private:
  Controls c_;
};
