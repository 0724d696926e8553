#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/tray_icon.h"
#include "monitor/display/battery_capacity.h"
#include "monitor/display/indicators.h"
#include "monitor/display/status_codes.h"
#include "monitor/display/ups_control_panel.h"
#include "monitor/protocol/base_data_form.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/settings/settings.h"

// The four indicator codes, as the main window names them.
struct IndicatorCodes {
  UpsMode UpsModeState = UpsMode::Normal;
  UpsStatus UpsStatusState = UpsStatus::Normal;
  BatteryState BatteryStatusState = BatteryState::Normal;
  AcState AcStatusState = AcState::Normal;
  bool operator==(const IndicatorCodes&) const = default;
};

// The codes a connected UPS's record stands for; later rules override earlier ones.
IndicatorCodes DecideIndicatorCodes(const TBaseDataForm& ups);

// The status refresh cycle: twice a second the UPS data record becomes what
// the user sees, and each change of an indicator code is a power event.
class StatusRefreshCycle {
 public:
  struct Controls {
    framework::Form* window;   // its surface holds the link light
    framework::Image* Image5;  // the still link bar
    framework::Label* LaUPSConnect;
    framework::Timer* TiLinkAnim;
    framework::Timer *TiUPFault, *TiBatteryLow;  // the shutdown countdowns
    framework::Label* Label4;                    // capacity value
    std::array<framework::Shape*, 11> SHBC;      // capacity bar
    framework::TrayIcon* TrayIcon1;
    framework::Label* Label5;                 // load value
    std::array<framework::Shape*, 11> SHUOL;  // load bar
    framework::Label *LaManufa, *LaMode, *LaVersion, *LaUPSType;
    framework::Label *LaRFreq, *LaRVolt, *LaRCurr, *LaRBattV;
    framework::Timer* TiGuage = nullptr;  // the refresh tick itself, for its phase
  };

  // What a tick sets going elsewhere in the window: each is one of the main
  // window's operations, wired by the window when it makes this cycle.
  struct Calls {
    std::function<void(PowerEvent)> RaisePowerAlarm;
    std::function<void()> StartUtilityFaultCountdown;
    std::function<void()> TiUPFaultTimer;
    std::function<void()> StartBatteryLowCountdown;
    std::function<void(double days)> ShowCountdownTime;
    std::function<void()> ReloadLinkSettingsPage;
    std::function<void()> BuBatteryTestStopClick;
  };

  StatusRefreshCycle(const Controls& controls, Calls calls, SettingsGroup& settings, StatusIndicators& indicators,
                     BatteryCapacity& capacity, UpsControlPanel& testPanel)
      : c_(controls),
        calls_(std::move(calls)),
        settings_(settings),
        indicators_(indicators),
        capacity_(capacity),
        testPanel_(testPanel) {}

  void Tick(const TMegaDataForm& ups);
  // A status answer has just been taken into the record: the next tick runs
  // at once, in the same wake-up, and the ticks after it keep that phase.
  void StatusAnswered();
  // The tick a second after an answer waits this much longer for the next
  // answer, so that an answer a little late still comes before its tick.
  static constexpr int kWaitForAnswerMs = 200;
  // Moving the phase never brings two ticks nearer than this.
  static constexpr int kShortestTickGapMs = 250;
  // All four indicators back to code 1, shown.
  void ResetIndicators();
  // The operations a tick sets going; a test may wrap one to watch it.
  Calls& Wiring() { return calls_; }

  // The codes shown now. Each is remembered only after its pictures are
  // shown, so a picture that fails to load is tried again on the next tick.
  IndicatorCodes Codes;
  bool LinkWasDown = true;         // the last tick saw no connection, or none ran yet
  std::uint8_t LastBeeperBit = 0;  // the beeper flag last shown in battery mode

 private:
  void FollowAnswers();
  void ShowLinkDown();
  void LinkRestored(const TMegaDataForm& ups);
  void ShowCapacity(const CapacityShown& shown);

  Controls c_;
  Calls calls_;
  SettingsGroup& settings_;
  StatusIndicators& indicators_;
  BatteryCapacity& capacity_;
  UpsControlPanel& testPanel_;
  std::int64_t lastAnswerMs_ = 0;
  int ticksSinceAnswer_ = -1;  // -1: no answer is being followed
};
