#pragma once
#include <cstdint>

// The user's settings, held by the main window and written to "Setting.env".
struct SettingsGroup {
  std::int32_t ComPort = 0;  // as the protocol's FoundLink: 1..4 COM1..COM4, 5 USB
  bool SaveAuto = false;
  bool ShutdownAuto = false;
  bool ShutdownUPS = false;
  bool ShowUtilityFaultDialog = false;
  bool ShowBatteryLowDialog = false;
  bool ShowUtilityResumeDialog = false;
  bool ShowBatteryResumeDialog = false;
  bool ShowUPSFaultDialog = false;
  double UtilityFaultShutdownTime = 0;  // minutes
  double BatteryLowShutdownTime = 0;    // minutes
  double UPSShutdownGap = 0;            // minutes
  bool ShowMinimize = false;
};
