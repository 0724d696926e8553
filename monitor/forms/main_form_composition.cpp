// The main window put together: its behaviours made and given their views of
// the controls, and the start-up order of the window.
#include "framework/message_box.h"
#include "monitor/display/battery_capacity.h"
#include "monitor/display/indicator_animation.h"
#include "monitor/display/indicators.h"
#include "monitor/display/status_refresh.h"
#include "monitor/display/ups_control_panel.h"
#include "monitor/forms/forms.h"
#include "monitor/link/trans_form.h"
#include "monitor/network/network_server.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/settings/pages/settings_pages.h"
#include "monitor/shell/about_form.h"
#include "monitor/shell/main_form.h"
#include "monitor/shell/window_behaviour.h"
#include "monitor/shutdown/ap_close_msg.h"
#include "monitor/shutdown/close_apps_cycle.h"
#include "monitor/shutdown/ordinary_exit.h"
#include "monitor/shutdown/shutdown_countdowns.h"
#include "monitor/shutdown/system_shutdown.h"
#include "monitor/shutdown/warning_dlg.h"
#include "platform/services.h"
#include "platform/system_info.h"

// Start-up order matters here. The behaviours are built from the control members, so they come
// after CreateControls. Every later step that uses a behaviour, such as the link light, the
// indicators and the beeper pictures, comes after CreateBehaviours.
TMainForm::TMainForm() : framework::Form("MainForm") {
  // 1. The window and its controls from the description, and its behaviours.
  CreateControls();
  // Must follow CreateControls. The Controls structs are filled from the control members as they
  // stand at this moment, so a control made later would reach its behaviour as a null pointer.
  CreateBehaviours();

  // 2. The drag flag starts clear with its behaviour.

  // 3, 4.
  EnterPicturesFolder();
  DecideSystemKind();

  // 6. The link light strip and its frame (the blink frames start empty).
  Animation->LoadLinkLight();

  // 7, 8. The indicators in state 1, with their pictures.
  Refresh->ResetIndicators();

  // 9.
  TestPanel->LoadBeeperPictures();

  // 10.
  LoadSettings();

  // 11.
  OwnThreadId = platform::system().CurrentThreadId();

  // 12.
  MakeSavesFolder();

  // 13. (The closing's number and lists start empty with it.)
  Pages->CurrentSettingsPage = 1;

  // 14. The title that the single-instance guard and the instance closer look for.
  SetCaption("MainsguardRunning");

  // 15.
  LoadFramePictures();

  // 16.
  SetRoundedRegion(50, 50);
}

// Defaulted in this file, where every behaviour type is complete, because std::unique_ptr needs a
// complete type to delete it.
TMainForm::~TMainForm() = default;

// Makes the window's behaviours in dependency order. Indicators comes before Animation, which
// takes its BlinkFrames, and before Refresh, which keeps a reference to it. BatteryModel and
// TestPanel come before Refresh, which also keeps references to them. Each Calls lambda captures
// this, so when called it runs the window's own method. The window owns every behaviour through a
// unique_ptr.
void TMainForm::CreateBehaviours() {
  Indicators = std::make_unique<StatusIndicators>(StatusIndicators::Controls{
      .ImUpsMode = ImUpsMode,
      .ImUpsStatus = ImUpsStatus,
      .ImBatteryStatus = ImBatteryStatus,
      .ImACStatus = ImACStatus,
      .LaUpsMode = LaUpsMode,
      .LaUpsStatus = LaUpsStatus,
      .LaBatteryStatus = LaBatteryStatus,
      .LaACStatus = LaACStatus,
      .ImBlockDia = ImBlockDia,
  });
  // Animation and Indicators both hold the four indicator images: Indicators sets their pictures
  // and Animation plays the blink frames on them.
  Animation = std::make_unique<StatusAnimation>(
      StatusAnimation::Controls{
          .window = this,
          .indicatorImages = {ImUpsMode, ImUpsStatus, ImBatteryStatus, ImACStatus},
          .Image5 = Image5,
          .TiIconAnim = TiIconAnim,
          .TiLinkAnim = TiLinkAnim,
      },
      Indicators->BlinkFrames);
  // Pixels are not worth waking for while nobody can see them.
  TiIconAnim->PaintsOnlyOn(*this);
  TiLinkAnim->PaintsOnlyOn(*this);
  // Made before Refresh, which is handed a reference to it.
  BatteryModel = std::make_unique<BatteryCapacity>();
  // TestPanel reads the time from platform::clock() for the test's start and elapsed time.
  TestPanel = std::make_unique<UpsControlPanel>(
      UpsControlPanel::Controls{
          .RBTest10 = RBTest10,
          .RBTestN = RBTestN,
          .RBTestL = RBTestL,
          .EdTN = EdTN,
          .BuBatteryTestRun = BuBatteryTestRun,
          .BuBatteryTestStop = BuBatteryTestStop,
          .LaTestingTime = LaTestingTime,
          .TiBackupTester = TiBackupTester,
          .ShUPSTA = ShUPSTA,
          .LaUPSBeeper = LaUPSBeeper,
          .ImUPSBeeper = ImUPSBeeper,
      },
      platform::clock());
  // Refresh shares several controls with other behaviours. It shares Label4 with NetServer,
  // TiLinkAnim with Animation and Countdowns, and TiUPFault and TiBatteryLow with Pages and
  // Countdowns. A change to how one behaviour drives a shared control must allow for the others.
  Refresh = std::make_unique<StatusRefreshCycle>(
      StatusRefreshCycle::Controls{
          .window = this,
          .Image5 = Image5,
          .LaUPSConnect = LaUPSConnect,
          .TiLinkAnim = TiLinkAnim,
          .TiUPFault = TiUPFault,
          .TiBatteryLow = TiBatteryLow,
          .Label4 = Label4,
          .SHBC = SHBC,
          .TrayIcon1 = TrayIcon1.get(),
          .Label5 = Label5,
          .SHUOL = SHUOL,
          .LaManufa = LaManufa,
          .LaMode = LaMode,
          .LaVersion = LaVersion,
          .LaUPSType = LaUPSType,
          .LaRFreq = LaRFreq,
          .LaRVolt = LaRVolt,
          .LaRCurr = LaRCurr,
          .LaRBattV = LaRBattV,
          .TiGuage = TiGuage,
      },
      StatusRefreshCycle::Calls{
          .RaisePowerAlarm = [this](PowerEvent kind) { RaisePowerAlarm(kind); },
          .StartUtilityFaultCountdown = [this] { StartUtilityFaultCountdown(); },
          .TiUPFaultTimer = [this] { TiUPFaultTimer(); },
          .StartBatteryLowCountdown = [this] { StartBatteryLowCountdown(); },
          .ShowCountdownTime = [this](double days) { ShowCountdownTime(days); },
          .ReloadLinkSettingsPage = [this] { ReloadLinkSettingsPage(); },
          .BuBatteryTestStopClick = [this] { BuBatteryTestStopClick(); },
      },
      Settings, *Indicators, *BatteryModel, *TestPanel);
  // NetServer's HostSyncDone leads to FollowersDown, while the countdown's BeginClosing calls
  // ForceFollowersDown.
  NetServer = std::make_unique<NetworkUpsServer>(
      NetworkUpsServer::Controls{
          .Label4 = Label4,
          .LaNetClients = LaNetClients,
          .TiNetServe = TiNetServe,
      },
      NetworkUpsServer::Calls{
          .HostSyncDone = [this] { FollowersDown(); },
      },
      platform::network(), platform::clock());
  // Log reaches TransForm through the global pointer at the moment it is called. So TransForm has
  // to exist only by the time a closing runs, not when Closing is made.
  Closing = std::make_unique<CloseAppsCycle>(
      CloseAppsCycle::Controls{
          .TiCloseApps = TiCloseApps,
          .TiCloseKeyStroke = TiCloseKeyStroke,
          .Edit1 = Edit1,
      },
      platform::windows(), platform::clock(), platform::files(), Settings,
      CloseAppsCycle::Calls{
          .FinishShutdown = [this] { FinishShutdown(); },
          .OwnWindow = [this] { return NativeId(); },
          .Log = [](const std::string& text) { TransForm->Log(text); },
      },
      CloseAppsTrial{.LogSteps = platform::powerDryRun(), .SendNothing = platform::dryRun()});
  // ShowClosing reads the global APCloseMsg only when called, so the pop-up may be created after
  // this.
  Exit = std::make_unique<OrdinaryExit>(
      OrdinaryExit::Controls{.window = this, .TiCloseDelay = TiCloseDelay},
      OrdinaryExit::Calls{.ShowClosing = [](int seconds) { APCloseMsg->ShowClosing(seconds); }});
  // Pages is given the same countdown starters and time display as Refresh, so both can start the
  // utility-fault and battery-low countdowns.
  Pages = std::make_unique<SettingsPages>(
      SettingsPages::Controls{
          .Pages = {PaSettingP1, PaSettingP2, PaSettingP3},
          .PageButtons = {SBSettingP1, SBSettingP2, SBSettingP3},
          .Apply = {BuSettingP1Apply, BuSettingP2Apply, BuSettingP3Apply},
          .Cancel = {BuSettingP1Cancel, BuSettingP2Cancel, BuSettingP3Cancel},
          .Default = {BuSettingP1Default, BuSettingP2Default, BuSettingP3Default},
          .PortMarks = {ShSCom1, ShSCom2, ShSCom3, ShSCom4, ShSUSB1},
          .ShSAY = ShSAY,
          .ShSAN = ShSAN,
          .ShSUY = ShSUY,
          .ShSUN = ShSUN,
          .ShUF = ShUF,
          .ShBL = ShBL,
          .ShUR = ShUR,
          .ShBR = ShBR,
          .ShUPSF = ShUPSF,
          .EdUFShutdownTime = EdUFShutdownTime,
          .EdBLShutdownTime = EdBLShutdownTime,
          .EdUPSShutdownGapTime = EdUPSShutdownGapTime,
          .TiUPFault = TiUPFault,
          .TiBatteryLow = TiBatteryLow,
      },
      SettingsPages::Calls{
          .SaveSettings = [this] { SaveSettings(); },
          // The protocol window is taken on the first start-up tick; the scan runs anyway until then.
          .SelectSerialPort =
              [this](std::int32_t port) {
                // While MegaData is still null, the chosen port is dropped, not kept for later.
                if (MegaData) MegaData->SelectSerialPort(port);
              },
          .RestartScan =
              [this] {
                if (MegaData) MegaData->RestartScan();
              },
          .StartUtilityFaultCountdown = [this] { StartUtilityFaultCountdown(); },
          .TiUPFaultTimer = [this] { TiUPFaultTimer(); },
          .StartBatteryLowCountdown = [this] { StartBatteryLowCountdown(); },
          .ShowCountdownTime = [this](double days) { ShowCountdownTime(days); },
      },
      Settings);
  // Countdowns is handed the start-up, animation, refresh and tester timers as well as the two
  // countdown timers themselves.
  Countdowns = std::make_unique<ShutdownCountdowns>(
      ShutdownCountdowns::Controls{
          .TiUPFault = TiUPFault,
          .TiBatteryLow = TiBatteryLow,
          .TiInit = TiInit,
          .TiLinkAnim = TiLinkAnim,
          .TiIconAnim = TiIconAnim,
          .TiGuage = TiGuage,
          .TiBackupTester = TiBackupTester,
      },
      ShutdownCountdowns::Calls{
          .ShowCountdownTime = [this](double days) { ShowCountdownTime(days); },
          .HidePopups =
              [] {
                // These global dialog pointers are read when the countdown runs out, so both
                // dialogs must exist by then.
                WarningDlg->Hide();
                AboutForm->Hide();
              },
          // Followers on the network go down first; then the applications here are closed.
          .BeginClosing =
              [this] {
                // The log line is written before the followers are told, so it is recorded even if
                // that step fails to return.
                TransForm->Log("Countdown at zero: shutting down");
                ForceFollowersDown();
              },
      },
      Settings, platform::clock());
  // Shutdown ends the program through CloseMainWindow, which is the window's own Close.
  Shutdown =
      std::make_unique<SystemShutdown>(SystemShutdown::Controls{.TiTerm = TiTerm},
                                       SystemShutdown::Calls{
                                           .TickShowNextTime = [this] { ShowSavedFilesNextTime(); },
                                           .Log = [](const std::string& text) { TransForm->Log(text); },
                                           .Show = [](const std::string& text) { framework::MessageBox::Show(text); },
                                           .CloseMainWindow = [this] { Close(); },
                                       },
                                       Settings, WindowsKind, StartFolder, platform::power(), platform::processes());
  // ShowSavedFilesList and ShowAboutBox call the Help page's click handlers, so these paths and
  // the Help links run the same code.
  Window = std::make_unique<WindowBehaviour>(
      WindowBehaviour::Controls{
          .window = this,
          .TrayIcon1 = TrayIcon1.get(),
          .PopupMenu1 = PopupMenu1.get(),
          .TiEnableForm = TiEnableForm,
          .LaViewHelp = LaViewHelp,
          .LaAbout = LaAbout,
          .LaViewFile = LaViewFile,
      },
      WindowBehaviour::Calls{
          .SaveSettings = [this] { SaveSettings(); },
          .ShowSavedFilesList = [this] { LaViewFileClick(); },
          .ShowAboutBox = [this] { LaAboutClick(); },
      },
      Settings, platform::shell());
}
