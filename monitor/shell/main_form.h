#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/popup_menu.h"
#include "framework/timer.h"
#include "framework/tray_icon.h"
#include "monitor/settings/settings.h"

class TMegaDataForm;
// The behaviours of the main window, each in its own subsystem folder.
class StatusIndicators;
class StatusAnimation;
class BatteryCapacity;
class UpsControlPanel;
class StatusRefreshCycle;
class OrdinaryExit;
class NetworkUpsServer;
class CloseAppsCycle;
class SettingsPages;
class ShutdownCountdowns;
class SystemShutdown;
class WindowBehaviour;
enum class PowerEvent : int;  // monitor/display/status_codes.h

// How the system is shut down at the end of a power failure, decided once
// while the main window is made.
enum class SystemKind : std::int32_t {
  LegacyHelper = 0,             // the legacy shutdown helper program
  ShutdownWithoutPowerOff = 5,  // a forced shutdown; no USB choice
  ShutdownWithPowerOff = 6,     // a forced shutdown with power-off
};

// The monitor's one permanent window: a skinned, borderless 640 by 400 window.
// It owns the controls, the state of its frame and one object for each
// behaviour; a behaviour is given narrow views of the controls it drives, and
// the handlers and operations below are thin calls into the behaviour that
// owns them. A behaviour holds the behaviours it drives in its own folder and
// reaches every other part through these operations, handed to it as calls
// when it is made.
class TMainForm : public framework::Form {
 public:
  // The start-up order and the making of the behaviours: forms/main_form_composition.cpp.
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

  // ---- "Setting" panel: three pages (forms/settings_pages_description.cpp)
  framework::Button *BuSettingP1Apply = nullptr, *BuSettingP2Apply = nullptr, *BuSettingP3Apply = nullptr;
  framework::Button *BuSettingP1Cancel = nullptr, *BuSettingP2Cancel = nullptr, *BuSettingP3Cancel = nullptr;
  framework::Button *BuSettingP1Default = nullptr, *BuSettingP2Default = nullptr, *BuSettingP3Default = nullptr;
  // Page 1: link port and power failure
  framework::Label* LaLinkSelect = nullptr;
  framework::Shape *ShSUSB1 = nullptr, *ShSCom1 = nullptr, *ShSCom2 = nullptr, *ShSCom3 = nullptr, *ShSCom4 = nullptr;
  framework::Label *Label1 = nullptr, *Label28 = nullptr, *Label29 = nullptr, *Label41 = nullptr, *Label30 = nullptr;
  framework::Label *Label31 = nullptr, *Label32 = nullptr, *Label33 = nullptr;
  framework::Shape *ShSAY = nullptr, *ShSAN = nullptr, *ShSUY = nullptr, *ShSUN = nullptr;
  framework::Label *Label34 = nullptr, *Label35 = nullptr, *Label37 = nullptr, *Label39 = nullptr;
  // Page 2: alarms
  framework::Label* LaPopUpHeading = nullptr;
  framework::Shape *ShUF = nullptr, *ShBL = nullptr, *ShBR = nullptr, *ShUR = nullptr, *ShUPSF = nullptr;
  // Page 3: shutdown times
  framework::Label* LaTimesHeading = nullptr;
  framework::Edit *EdUFShutdownTime = nullptr, *EdBLShutdownTime = nullptr, *EdUPSShutdownGapTime = nullptr;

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
  framework::Image* ImUPSBeeper = nullptr;   // on the UPS Control page
  framework::Edit* Edit1 = nullptr;          // hidden scratch field
  framework::Label* LaNetClients = nullptr;  // the network server's clients, in the title bar while it serves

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
  framework::Image* Image26 = nullptr;  // around the links: the mouse there greys them all
  framework::Label *LaViewHelp = nullptr, *LaAbout = nullptr, *LaViewFile = nullptr;
  framework::Image* Image14 = nullptr;  // the hidden double-click spot that opens the link window

  // ---- Notification area
  std::unique_ptr<framework::TrayIcon> TrayIcon1;
  // Its menu: SavedFilesList1, Restore1, Minimize1, Close1
  std::unique_ptr<framework::PopupMenu> PopupMenu1;

  // ---- Timers
  framework::Timer *TiInit = nullptr, *TiGuage = nullptr, *TiIconAnim = nullptr, *TiLinkAnim = nullptr;
  framework::Timer *TiBackupTester = nullptr, *TiButtonLocker = nullptr;
  framework::Timer *TiUPFault = nullptr, *TiBatteryLow = nullptr;
  framework::Timer *TiCloseApps = nullptr, *TiCloseKeyStroke = nullptr;
  framework::Timer *TiTerm = nullptr, *TiCloseDelay = nullptr, *TiEnableForm = nullptr;
  framework::Timer* TiNetServe = nullptr;

  // ---- State of the frame
  // Folders: the start-up folder, and the Saves folder in it (ending in '/')
  std::string StartFolder;
  std::string SavesFolder;
  // Platform
  SystemKind WindowsKind = SystemKind::LegacyHelper;
  std::uint32_t OwnThreadId = 0;  // a process stands for a thread on this desktop
  // Link
  TMegaDataForm* MegaData = nullptr;  // taken on the first start-up tick
  // Settings
  SettingsGroup Settings;

  // ---- Behaviours
  std::unique_ptr<StatusIndicators> Indicators;    // display/indicators.h
  std::unique_ptr<StatusAnimation> Animation;      // display/indicator_animation.h
  std::unique_ptr<BatteryCapacity> BatteryModel;   // display/battery_capacity.h
  std::unique_ptr<UpsControlPanel> TestPanel;      // display/battery_test_panel.h
  std::unique_ptr<StatusRefreshCycle> Refresh;     // display/status_refresh.h
  std::unique_ptr<OrdinaryExit> Exit;              // shutdown/ordinary_exit.h
  std::unique_ptr<NetworkUpsServer> NetServer;     // network/network_server.h
  std::unique_ptr<CloseAppsCycle> Closing;         // shutdown/close_apps_cycle.h
  std::unique_ptr<ShutdownCountdowns> Countdowns;  // shutdown/shutdown_countdowns.h
  std::unique_ptr<SystemShutdown> Shutdown;        // shutdown/system_shutdown.h
  std::unique_ptr<SettingsPages> Pages;            // settings/pages/settings_pages.h
  std::unique_ptr<WindowBehaviour> Window;          // shell/window_behaviour.h

  // ---- Operations of the frame (shell/main_form.cpp)
  // Writes a span (days) into the countdown clock as hours, minutes, seconds.
  void ShowCountdownTime(double t);
  void LoadSettings();
  void SaveSettings();
  // Settings page 1 shows the settings afresh, whatever page is shown.
  void ReloadLinkSettingsPage();

  // ---- Page tabs (shell/page_tabs.cpp)
  void Image9Click();
  void Image2Click();
  void Image4Click();
  void Image7Click();

  // ---- Handlers and operations that call into a behaviour (forms/main_form_handlers.cpp)
  void TiInitTimer();
  void Image14DblClick();
  // The window as a window
  void Image3MouseDown(int x, int y);
  void Image3MouseMove(int x, int y);
  void Image3MouseUp(framework::MouseButton button, int x, int y);
  void Image8Click();
  void TrayIcon1Restore();
  void TrayIcon1MouseUp(int screenX, int screenY);
  void SavedFilesList1Click();
  void Restore1Click();
  void Minimize1Click();
  void FormKeyDown(int key, framework::ShiftState shift);
  void TiEnableFormTimer();
  // Help page
  void LaViewHelpClick();
  void LaAboutClick();
  void LaViewFileClick();
  void LaViewHelpMouseMove();
  void LaAboutMouseMove();
  void LaViewFileMouseMove();
  void Image26MouseMove();
  // Status refresh cycle and animations
  void TiGuageTimer();
  void TiIconAnimTimer();
  void TiLinkAnimTimer();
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
  // The network server for other computers
  void StartNetworkServer();
  void TiNetServeTimer();
  // The shutdown sequence has begun: the followers are told (FSD) and given
  // time to go down before the applications here are closed.
  void ForceFollowersDown();
  // They are down, or their time is up: closing the applications starts.
  void FollowersDown();
  // Closing the user's applications
  void TiCloseAppsTimer();
  void TiCloseKeyStrokeTimer();
  // Settings pages
  void SBSettingP1Click();
  void SBSettingP2Click();
  void SBSettingP3Click();
  void ShSCom1MouseUp();
  void ShSCom2MouseUp();
  void ShSCom3MouseUp();
  void ShSCom4MouseUp();
  void ShSUSB1MouseUp();
  void ShSAYMouseUp();
  void ShSANMouseUp();
  void ShSUYMouseUp();
  void ShSUNMouseUp();
  void BuSettingP1ApplyClick();
  void BuSettingP1CancelClick();
  void BuSettingP1DefaultClick();
  void ShUFMouseUp();
  void ShBLMouseUp();
  void ShBRMouseUp();
  void ShURMouseUp();
  void ShUPSFMouseUp();
  void BuSettingP2ApplyClick();
  void BuSettingP2CancelClick();
  void BuSettingP2DefaultClick();
  void EdUFShutdownTimeChange();
  void EdUFShutdownTimeExit();
  void EdBLShutdownTimeExit();
  void EdUPSShutdownGapTimeExit();
  void BuSettingP3ApplyClick();
  void BuSettingP3CancelClick();
  void BuSettingP3DefaultClick();

  // ---- Alarms
  // Pops up the alarm for the kind, when the user has it switched on.
  void RaisePowerAlarm(PowerEvent kind);

  // ---- The ordinary exit
  // Ends the monitor (not the system) the given seconds from now, with the closing pop-up.
  void BeginExit(int seconds);
  void TiCloseDelayTimer();
  // The tray menu's "Exit": the settings are saved first, and a failed save
  // keeps the program open with its error shown.
  void Close1Click();

  // ---- Shutdown countdowns
  void StartUtilityFaultCountdown();
  void TiUPFaultTimer();
  void StartBatteryLowCountdown();
  void TiBatteryLowTimer();
  void StartShutdownSequence();
  // ---- System shutdown
  void FinishShutdown();
  void TiTermTimer();
  // Ticks "Display Saved Files List On Mainsguard Restart " of the saved files dialog.
  void ShowSavedFilesNextTime();

 private:
  void CreateControls();              // the window's description: forms/main_form_description.cpp
  void CreateSettingsPageControls();  // forms/settings_pages_description.cpp
  void CreateBehaviours();            // forms/main_form_composition.cpp
  // Steps of the start-up order that concern the frame (shell/main_form.cpp).
  void EnterPicturesFolder();
  void DecideSystemKind();
  void MakeSavesFolder();
  void LoadFramePictures();
};
