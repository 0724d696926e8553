#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/picture.h"
#include "framework/timer.h"
#include "framework/tray_icon.h"
#include "monitor/display/battery_capacity.h"
#include "monitor/display/battery_test_panel.h"
#include "monitor/display/status_codes.h"
#include "monitor/display/status_refresh.h"
#include "monitor/settings/settings.h"

class TMegaDataForm;

// How the system is shut down at the end of a power failure, decided once
// while the main window is made.
enum class SystemKind : std::int32_t {
  LegacyHelper = 0,             // the legacy shutdown helper program
  ShutdownWithoutPowerOff = 5,  // a forced shutdown; no USB choice
  ShutdownWithPowerOff = 6,     // a forced shutdown with power-off
};

// Hears the calls into parts of the window that are still to come, until
// those parts land. Tests install one; the program has none.
class LaterPartsObserver {
 public:
  virtual ~LaterPartsObserver() = default;
  // The operation's name, and its argument after a space where it has one: "RaisePowerAlarm 1".
  virtual void Called(const std::string& call) = 0;
};

// The monitor's one permanent window: a skinned, borderless 640 by 400 window
// that owns the controls and almost all run-time state. Behaviours live in
// their own classes and reach the controls through this window.
class TMainForm : public framework::Form {
 public:
  TMainForm();
  ~TMainForm() override;

  // ---- Frame
  framework::Image* Image1 = nullptr;  // background "MainFrame.jpg"
  framework::Image* Image3 = nullptr;  // drag strip
  framework::Image* Image8 = nullptr;  // minimize button
  framework::Image *Image9 = nullptr, *Image2 = nullptr, *Image4 = nullptr, *Image7 = nullptr;  // page tabs
  framework::Label *LaPUPSInfo = nullptr, *LaPUPSControl = nullptr, *LaPSetting = nullptr, *LaPHelp = nullptr;
  framework::Panel *PaInfo = nullptr, *PaUPSControl = nullptr, *PaSetting = nullptr, *PaHelp = nullptr;
  framework::Image *Image10 = nullptr, *Image11 = nullptr, *Image12 = nullptr, *Image13 = nullptr;  // "Panel1.jpg"
  framework::Label *LaTitleInfo = nullptr, *LaTitleControl = nullptr, *LaTitleSetting = nullptr, *LaTitleHelp = nullptr;
  framework::Panel *PaSettingP1 = nullptr, *PaSettingP2 = nullptr, *PaSettingP3 = nullptr;
  framework::SpeedButton *SBSettingP1 = nullptr, *SBSettingP2 = nullptr, *SBSettingP3 = nullptr;
  framework::Image *Image25 = nullptr, *Image24 = nullptr, *Image23 = nullptr;  // "PanelButtonLeft.jpg"
  framework::Shape* ShSUSB1 = nullptr;                                          // USB choice on settings page 1
  framework::Label* Label1 = nullptr;                                           // its caption "USB"

  // ---- Status area
  framework::Label *Label2 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;  // headings
  framework::Image *ImUpsMode = nullptr, *ImUpsStatus = nullptr, *ImBatteryStatus = nullptr, *ImACStatus = nullptr;
  framework::Label *LaUpsMode = nullptr, *LaUpsStatus = nullptr, *LaBatteryStatus = nullptr, *LaACStatus = nullptr;
  framework::Image* ImBlockDia = nullptr;
  framework::Image *Image19 = nullptr, *Image20 = nullptr, *Image21 = nullptr;  // IN, OUT, BD
  std::array<framework::Shape*, 11> SHBC{};                                     // capacity bar, SHBC1..SHBC11
  std::array<framework::Shape*, 11> SHUOL{};                                    // load bar, SHUOL1..SHUOL11
  framework::Label *Label4 = nullptr, *Label44 = nullptr;                       // capacity value and "%"
  framework::Label *Label5 = nullptr, *Label45 = nullptr;                       // load value and "%"
  framework::Image* Image5 = nullptr;                                           // still link bar "Bar1.jpg"
  framework::Label* LaUPSConnect = nullptr;
  framework::Image* Image18 = nullptr;  // countdown clock frame "Timer.jpg"
  framework::Label *LaBTimeHour = nullptr, *LaBTimeMin = nullptr, *LaBTimeSec = nullptr;
  framework::Image* ImUPSBeeper = nullptr;  // on the UPS Control page
  framework::Edit* Edit1 = nullptr;         // hidden scratch field

  // ---- "UPS Info" page: identity and ratings
  framework::Label *LaManufa = nullptr, *LaMode = nullptr, *LaVersion = nullptr, *LaUPSType = nullptr;
  framework::Label *LaRFreq = nullptr, *LaRVolt = nullptr, *LaRCurr = nullptr, *LaRBattV = nullptr;
  framework::Bevel* Bevel3 = nullptr;

  // ---- "UPS Control" page: battery test and beeper
  framework::Label* LaUPSBeeper = nullptr;
  framework::Shape* ShUPSTA = nullptr;
  framework::Label* Label10 = nullptr;
  framework::RadioButton *RBTest10 = nullptr, *RBTestN = nullptr, *RBTestL = nullptr;
  framework::Edit* EdTN = nullptr;
  framework::Label* Label26 = nullptr;
  framework::Button *BuBatteryTestRun = nullptr, *BuBatteryTestStop = nullptr;
  framework::Label *Label36 = nullptr, *LaTestingTime = nullptr;
  framework::Bevel *Bevel10 = nullptr, *Bevel8 = nullptr;

  // ---- "Help" page
  framework::Image* Image14 = nullptr;  // the hidden double-click spot that opens the link window

  // ---- Notification area
  std::unique_ptr<framework::TrayIcon> TrayIcon1;

  // ---- Timers
  framework::Timer *TiInit = nullptr, *TiGuage = nullptr, *TiIconAnim = nullptr, *TiLinkAnim = nullptr;
  framework::Timer *TiBackupTester = nullptr, *TiButtonLocker = nullptr;
  framework::Timer *TiUPFault = nullptr, *TiBatteryLow = nullptr;
  framework::Timer *TiCloseApps = nullptr, *TiCloseKeyStroke = nullptr;
  framework::Timer *TiTerm = nullptr, *TiCloseDelay = nullptr, *TiEnableForm = nullptr;

  // ---- State, by group
  // Dragging
  bool Dragging = false;
  std::int32_t DragStartX = 0, DragStartY = 0;
  // Folders: the start-up folder, and the Saves folder in it (ending in '/')
  std::string StartFolder;
  std::string SavesFolder;
  // Platform
  SystemKind WindowsKind = SystemKind::LegacyHelper;
  std::uint32_t OwnThreadId = 0;  // a process stands for a thread on this desktop
  // Link
  TMegaDataForm* MegaData = nullptr;  // taken on the first start-up tick
  // Indicators
  UpsMode UpsModeState = UpsMode::Normal;
  UpsStatus UpsStatusState = UpsStatus::Normal;
  BatteryState BatteryStatusState = BatteryState::Normal;
  AcState AcStatusState = AcState::Normal;
  framework::Picture LinkLightStrip;              // "BarLight1.bmp"
  framework::Picture LinkLightFrame;              // 102 by 8, 24-bit
  std::array<framework::Picture, 4> BlinkFrames;  // UPS mode, UPS status, battery, AC
  // Beeper and battery test
  framework::Picture BeeperOnPicture, BeeperOffPicture;
  std::int32_t BeeperLockTicks = 0;
  double TestStartTime = 0, TestElapsed = 0;
  bool TestRequested = false;
  std::int32_t TestWatchdogTicks = 0;
  // Settings
  SettingsGroup Settings;
  // Settings pages
  std::int32_t CurrentSettingsPage = 1;
  // Countdowns
  double UtilityFaultStart = 0, BatteryLowStart = 0, RemainingTime = 0;
  // Closing applications
  std::vector<std::string> AppList, SavedFileNames;
  std::int32_t SaveNumber = 0;
  std::string AppTitle;
  std::uint32_t TargetThreadId = 0;
  // Exit
  std::int32_t CloseDelay = 0;
  // Battery model
  std::int32_t DischargeDisplayDelay = 0, ChargeDisplayDelay = 0;
  BatteryModelState BatteryModel;
  // Status refresh cycle and animations
  RefreshCycleState Refresh;
  AnimationState Animation;
  // Battery test panel
  TestPanelState TestPanel;
  // Hears the operations of parts still to come (see later_parts.cpp); none in the program.
  LaterPartsObserver* LaterParts = nullptr;

  // ---- Operations
  // Writes a span (days) into the countdown clock as hours, minutes, seconds.
  void ShowCountdownTime(double t);
  void LoadSettings();
  void SaveSettings();

  // Indicator operations: show a code's pictures and text.
  void ShowUpsMode(UpsMode code);
  void ShowUpsStatus(UpsStatus code);
  void ShowBatteryStatus(BatteryState code);
  void ShowAcStatus(AcState code);

  // Minimizes the window to the notification area and remembers it.
  void MinimizeToTray();

  // Status refresh cycle
  void TiGuageTimer();
  void ResetIndicators();
  void ShowCapacityBar(double percent);
  void ShowLoadBar(double percent);
  void TiIconAnimTimer();
  void TiLinkAnimTimer();
  // Battery capacity: once per connected tick, with the mode code just derived.
  void CapacityStep(UpsMode mode);

  // Battery test and beeper panel
  void RBTest10Click();
  void EdTNExit();
  void EdTNKeyPress(char& key);
  void BuBatteryTestRunClick();
  void BuBatteryTestStopClick();
  void ShUPSTAMouseDown();
  void ShUPSTAMouseUp();
  void TiBackupTesterTimer();
  void TiButtonLockerTimer();
  void ResetTestPanel();
  void EnableBeeperControl();
  void DisableBeeperControl();
  void ShowBeeperPicture(bool on);

  // Page tabs
  void Image9Click();
  void Image2Click();
  void Image4Click();
  void Image7Click();
  void Image14DblClick();

  // Operations of parts still to come: each reports its call to LaterParts until its part lands.
  void RaisePowerAlarm(PowerEvent kind);
  void StartUtilityFaultCountdown();
  void TiUPFaultTimer();
  void StartBatteryLowCountdown();
  void BuSettingP1CancelClick();
  void SBSettingP1Click();
  void SBSettingP2Click();

  // ---- Handlers
  void TiInitTimer();

 private:
  void CreateControls();  // the window's description
};
