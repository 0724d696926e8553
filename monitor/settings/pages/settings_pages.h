#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "framework/controls.h"
#include "framework/timer.h"
#include "monitor/display/status_refresh.h"
#include "monitor/settings/settings.h"

// The three settings pages of the "Setting" panel: each edits a copy of its
// settings in its own choice marks and fields, and Apply, Cancel and Default
// act on that page alone. A mark's fill is its only state (lime chosen, white
// not), so Apply reads the colours.
class SettingsPages {
 public:
  struct Controls {
    std::array<framework::Panel*, 3> Pages;           // PaSettingP1..P3
    std::array<framework::SpeedButton*, 3> PageButtons;  // SBSettingP1..P3
    std::array<framework::Button*, 3> Apply, Cancel, Default;
    // Page 1: the link port, in the order COM1..COM4, USB (ports 1..5)
    std::array<framework::Shape*, 5> PortMarks;
    framework::Shape *ShSAY, *ShSAN, *ShSUY, *ShSUN;
    // Page 2, in the order the settings list the alarms
    framework::Shape *ShUF, *ShBL, *ShUR, *ShBR, *ShUPSF;
    // Page 3
    framework::Edit *EdUFShutdownTime, *EdBLShutdownTime, *EdUPSShutdownGapTime;
    framework::Timer *TiUPFault, *TiBatteryLow;  // the shutdown countdowns
  };

  // The window's operations a page reaches: the settings file, the link, the
  // countdowns and their display.
  struct Calls {
    std::function<void()> SaveSettings;
    std::function<void(std::int32_t port)> SelectSerialPort;
    std::function<void()> RestartScan;
    std::function<void()> StartUtilityFaultCountdown;
    std::function<void()> TiUPFaultTimer;
    std::function<void()> StartBatteryLowCountdown;
    std::function<void(double days)> ShowCountdownTime;
  };

  SettingsPages(const Controls& controls, Calls calls, SettingsGroup& settings)
      : c_(controls), calls_(std::move(calls)), settings_(settings) {}
  // The operations Apply sets going; a test may wrap one to watch it.
  Calls& Wiring() { return calls_; }

  // Page n (1..3) comes into view reloaded from the settings, unless it is on view already.
  void ShowPage(std::int32_t n);

  // Page 1: link and power failure. codes: the indicators shown now, which
  // decide whether Apply restarts a countdown.
  void ChoosePort(std::int32_t port);  // 1..4 COM1..COM4, 5 USB
  void ChooseSaveAuto(bool yes);
  void ChooseShutdownUps(bool yes);
  void ApplyLinkPage(const IndicatorCodes& codes);
  void CancelLinkPage();
  void DefaultLinkPage();

  // Page 2: which alarms pop up.
  void ToggleAlarm(framework::Shape* mark);
  void ApplyAlarmPage();
  void CancelAlarmPage();
  void DefaultAlarmPage();

  // Page 3: the shutdown times. Each field is checked when it is left or
  // confirmed with Enter; a failed check puts all three back.
  void TimesChanged();
  void CheckUtilityFaultTime();
  void CheckBatteryLowTime();
  void CheckShutdownGap();
  void ApplyTimesPage();
  void CancelTimesPage();
  void DefaultTimesPage();

  std::int32_t CurrentSettingsPage = 1;

 private:
  void Edited(int page, bool edited);
  void FailCheck(const char* message);
  // Runs a check; an error it raises (an empty field) fails it without a message.
  void Check(const std::function<void()>& check);

  Controls c_;
  Calls calls_;
  SettingsGroup& settings_;
};

// A choice mark's fill.
bool IsChosen(const framework::Shape* mark);
