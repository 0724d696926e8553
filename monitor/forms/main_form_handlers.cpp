// The main window's handlers, named as its description names them, and the
// operations other parts call: each hands the work to the behaviour that owns
// its rules, with what that behaviour needs from the rest of the program.
#include "framework/message_box.h"
#include "monitor/display/indicator_animation.h"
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
#include "monitor/shutdown/save_files_msg.h"
#include "monitor/shutdown/shutdown_countdowns.h"
#include "monitor/shutdown/system_shutdown.h"
#include "monitor/shutdown/warning_dlg.h"

// ---- Start-up and the frame

void TMainForm::TiInitTimer() {
  // MegaData takes the protocol window made at start-up. The gauge, server, test panel and exit
  // handlers all read UPS data through it, so it is set before any timer that uses it is switched
  // on. Every status answer it takes is then passed to the refresh cycle.
  MegaData = MegaDataForm;
  MegaData->OnStatusTaken = [this] { Refresh->StatusAnswered(); };
  // The init timer switches itself off, so this start-up runs on its first tick only, and the icon
  // animation and gauge ticks begin from then on.
  TiInit->SetEnabled(false);
  TiIconAnim->SetEnabled(true);
  TiGuage->SetEnabled(true);
  // The server starts after MegaData is set, because each of its ticks and the forced shutdown are
  // handed MegaData.
  StartNetworkServer();
  // Minimising is the last step, after the timers and the server are already started.
  if (Settings.ShowMinimize) Window->Minimize();
}

// Nothing on screen marks this spot: the link window is for diagnosis.
void TMainForm::Image14DblClick() { TransForm->Show(); }

// ---- The window as a window

void TMainForm::Image3MouseDown(int x, int y) { Window->DragStart(x, y, framework::MouseScreenPos()); }
// Move and release only report to Window. The drag's starting point was recorded on mouse down
// together with the mouse's screen position.
void TMainForm::Image3MouseMove(int, int) { Window->DragMove(framework::MouseScreenPos()); }
void TMainForm::Image3MouseUp(framework::MouseButton button, int x, int y) {
  Window->DragEnd();
  // The right-click point becomes a screen position: the form's left, plus the strip's left, plus
  // x inside the strip. For example, a form at 100 with the strip at 20 and a click at 5 gives
  // 125; the same sum with tops gives y.
  if (button == framework::MouseButton::Right) Window->StripRightClick(Left() + Image3->Left() + x, Top() + Image3->Top() + y);
}
void TMainForm::Image8Click() { Window->Minimize(); }
// The tray icon's restore and its click position both go to Window, which owns the menu and the
// window's state.
void TMainForm::TrayIcon1Restore() { Window->Restored(); }
void TMainForm::TrayIcon1MouseUp(int screenX, int screenY) { Window->OpenMenu(screenX, screenY); }
void TMainForm::SavedFilesList1Click() { Window->SavedFilesListChosen(); }
void TMainForm::Restore1Click() { Window->RestoreChosen(); }
void TMainForm::Minimize1Click() { Window->Minimize(); }
// The key and its shift state are passed on unchanged, so Window decides which shortcuts act.
void TMainForm::FormKeyDown(int key, framework::ShiftState shift) { Window->KeyDown(key, shift); }
void TMainForm::TiEnableFormTimer() { Window->TiEnableFormTick(); }

// ---- Help page

// Beside the pictures folder, in the start-up folder.
void TMainForm::LaViewHelpClick() { Window->OpenHelp(StartFolder + "/Mainsguard Help/Index.htm"); }
void TMainForm::LaAboutClick() { AboutForm->Show(); }
void TMainForm::LaViewFileClick() { SaveFilesMsg->Show(); }
// Each help label passes itself as the hovered control.
void TMainForm::LaViewHelpMouseMove() { Window->Hover(LaViewHelp); }
void TMainForm::LaAboutMouseMove() { Window->Hover(LaAbout); }
void TMainForm::LaViewFileMouseMove() { Window->Hover(LaViewFile); }
// Image26 passes nullptr instead of a label, so a move over it reaches Window as a hover over no
// label.
void TMainForm::Image26MouseMove() { Window->Hover(nullptr); }

// ---- Status refresh cycle and animations

void TMainForm::TiGuageTimer() { Refresh->Tick(*MegaData); }
// Both animations tick on their own timers, so the icon and link animations run at separate rates.
void TMainForm::TiIconAnimTimer() { Animation->TiIconAnimTick(); }
void TMainForm::TiLinkAnimTimer() { Animation->TiLinkAnimTick(); }

// ---- The network server for other computers

// A bad settings file or a taken port is told, and the monitor goes on without the server.
// The file is named in full, so that the message says where to look.
void TMainForm::StartNetworkServer() {
  // For example, with a start folder "C:/M" the path is "C:/M/pictures/" followed by the settings
  // file's name.
  const std::string file = StartFolder + "/pictures/" + kNetworkSettingsFile;
  // Start returns an error text, and an empty text means the server started. Only a non-empty text
  // is shown, and start-up goes on either way.
  if (const std::string error = NetServer->Start(file); !error.empty()) framework::MessageBox::ShowError(error);
}
void TMainForm::TiNetServeTimer() { NetServer->Tick(MegaData); }
void TMainForm::ForceFollowersDown() { NetServer->ForcedShutdown(MegaData); }
// The closing of the user's applications waits until the followers report down; only then is its
// timer switched on.
void TMainForm::FollowersDown() { TiCloseApps->SetEnabled(true); }

// ---- Battery test and beeper panel

void TMainForm::RBTest10Click() { TestPanel->ChooseTest(); }
void TMainForm::EdTNExit() { TestPanel->CheckMinutes(); }
// The key is taken by reference, so the test panel can change it or drop it before the field sees
// it.
void TMainForm::EdTNKeyPress(char& key) { TestPanel->MinutesKeyPress(key); }
void TMainForm::BuBatteryTestRunClick() { TestPanel->Run(*MegaData); }
void TMainForm::BuBatteryTestStopClick() {
  // Stopping a test needs the UPS status and mode codes as the refresh cycle last decoded them.
  TestPanel->Stop(*MegaData, Refresh->Codes.UpsStatusState, Refresh->Codes.UpsModeState);
}
void TMainForm::ShUPSTAMouseDown() { TestPanel->BeeperMouseDown(); }
void TMainForm::ShUPSTAMouseUp() { TestPanel->BeeperMouseUp(*MegaData); }
// The backup tester reads the status code that the refresh cycle holds at the moment of each tick.
void TMainForm::TiBackupTesterTimer() { TestPanel->TiBackupTesterTick(Refresh->Codes.UpsStatusState); }
void TMainForm::TiButtonLockerTimer() { TestPanel->TiButtonLockerTick(); }
void TMainForm::ResetTestPanel() { TestPanel->Reset(); }

// ---- Closing the user's applications

void TMainForm::TiCloseAppsTimer() { Closing->Tick(OwnThreadId, SavesFolder); }
void TMainForm::TiCloseKeyStrokeTimer() { Closing->KeyStrokeTick(); }

// ---- Shutdown countdowns and the system shutdown

void TMainForm::StartUtilityFaultCountdown() { Countdowns->StartUtilityFaultCountdown(); }
void TMainForm::TiUPFaultTimer() { Countdowns->TiUPFaultTick(); }
void TMainForm::StartBatteryLowCountdown() { Countdowns->StartBatteryLowCountdown(); }
void TMainForm::TiBatteryLowTimer() { Countdowns->TiBatteryLowTick(); }
void TMainForm::StartShutdownSequence() { Countdowns->StartShutdownSequence(); }
// The shutdown is handed the protocol window through MegaDataForm, not through the MegaData copy.
void TMainForm::FinishShutdown() { Shutdown->FinishShutdown(*MegaDataForm); }
void TMainForm::TiTermTimer() { Shutdown->TiTermTick(); }
// Ticking the box makes the saved files list show again on the next start.
void TMainForm::ShowSavedFilesNextTime() { SaveFilesMsg->CBShowNextTime->SetChecked(true); }

// ---- Alarms

void TMainForm::RaisePowerAlarm(PowerEvent kind) {
  // The alarm is shown only when the settings switch on that kind of event; otherwise the event
  // passes with no window.
  if (AlarmSwitchedOn(Settings, kind)) WarningDlg->ShowAlarm(kind);
}

// ---- The ordinary exit

void TMainForm::BeginExit(int seconds) { Exit->Begin(seconds, *MegaDataForm); }
void TMainForm::TiCloseDelayTimer() { Exit->TiCloseDelayTick(); }
void TMainForm::Close1Click() {
  // The settings are saved before the exit begins, so the delayed exit closes with them already
  // stored.
  SaveSettings();
  // The window-menu close always waits three seconds.
  BeginExit(3);
}

// ---- Settings pages

void TMainForm::SBSettingP1Click() { Pages->ShowPage(1); }
void TMainForm::SBSettingP2Click() { Pages->ShowPage(2); }
void TMainForm::SBSettingP3Click() { Pages->ShowPage(3); }
void TMainForm::ShSCom1MouseUp() { Pages->ChoosePort(1); }
void TMainForm::ShSCom2MouseUp() { Pages->ChoosePort(2); }
void TMainForm::ShSCom3MouseUp() { Pages->ChoosePort(3); }
void TMainForm::ShSCom4MouseUp() { Pages->ChoosePort(4); }
// Ports 1 to 4 are Com1 to Com4, and USB is port 5.
void TMainForm::ShSUSB1MouseUp() { Pages->ChoosePort(5); }
void TMainForm::ShSAYMouseUp() { Pages->ChooseSaveAuto(true); }
void TMainForm::ShSANMouseUp() { Pages->ChooseSaveAuto(false); }
void TMainForm::ShSUYMouseUp() { Pages->ChooseShutdownUps(true); }
void TMainForm::ShSUNMouseUp() { Pages->ChooseShutdownUps(false); }
// Applying the link page needs the refresh cycle's status codes.
void TMainForm::BuSettingP1ApplyClick() { Pages->ApplyLinkPage(Refresh->Codes); }
void TMainForm::BuSettingP1CancelClick() { Pages->CancelLinkPage(); }
void TMainForm::BuSettingP1DefaultClick() { Pages->DefaultLinkPage(); }
void TMainForm::ShUFMouseUp() { Pages->ToggleAlarm(ShUF); }
void TMainForm::ShBLMouseUp() { Pages->ToggleAlarm(ShBL); }
void TMainForm::ShBRMouseUp() { Pages->ToggleAlarm(ShBR); }
void TMainForm::ShURMouseUp() { Pages->ToggleAlarm(ShUR); }
void TMainForm::ShUPSFMouseUp() { Pages->ToggleAlarm(ShUPSF); }
void TMainForm::BuSettingP2ApplyClick() { Pages->ApplyAlarmPage(); }
void TMainForm::BuSettingP2CancelClick() { Pages->CancelAlarmPage(); }
void TMainForm::BuSettingP2DefaultClick() { Pages->DefaultAlarmPage(); }
// All three time fields call this one change handler, so TimesChanged runs for whichever of them
// is edited.
void TMainForm::EdUFShutdownTimeChange() { Pages->TimesChanged(); }
void TMainForm::EdUFShutdownTimeExit() { Pages->CheckUtilityFaultTime(); }
void TMainForm::EdBLShutdownTimeExit() { Pages->CheckBatteryLowTime(); }
void TMainForm::EdUPSShutdownGapTimeExit() { Pages->CheckShutdownGap(); }
void TMainForm::BuSettingP3ApplyClick() { Pages->ApplyTimesPage(); }
void TMainForm::BuSettingP3CancelClick() { Pages->CancelTimesPage(); }
void TMainForm::BuSettingP3DefaultClick() { Pages->DefaultTimesPage(); }
