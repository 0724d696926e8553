#include "monitor/shell/main_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "framework/application.h"
#include "framework/exception.h"
#include "monitor/common/date_time.h"
#include "monitor/forms/forms.h"
#include "monitor/settings/settings_file.h"
#include "platform/services.h"
#include "platform/system_info.h"

namespace fs = std::filesystem;

TMainForm::TMainForm() : framework::Form("MainForm") {
  // 1. The window and its controls from the description.
  CreateControls();

  // 2. Times, texts and the drag flag start clear.
  UtilityFaultStart = BatteryLowStart = RemainingTime = 0;
  TestStartTime = TestElapsed = 0;
  AppTitle.clear();
  Dragging = false;

  // 3. Everything is read from the pictures folder under the start-up folder;
  // without that folder the first picture load reports the problem.
  std::error_code ec;
  StartFolder = fs::current_path(ec).string();
  fs::current_path(fs::path(StartFolder) / "pictures", ec);

  // 4. The system decides the shutdown path and whether USB is offered.
  const platform::SystemVersion version = platform::system().Version();
  if (version.directPowerOff && !version.usbHidAndPowerDown) {
    ShSUSB1->Hide();
    Label1->Hide();
    WindowsKind = SystemKind::ShutdownWithoutPowerOff;
  } else if (version.directPowerOff) {
    WindowsKind = SystemKind::ShutdownWithPowerOff;
  } else {
    WindowsKind = SystemKind::LegacyHelper;
  }

  // 5.
  BeeperLockTicks = 0;
  TestRequested = false;

  // 6. The link light strip and its frame; empty blink frames.
  LinkLightStrip.LoadFromFile("BarLight1.bmp");
  // The light is copied out of the strip twenty times a second, rows of 102
  // pixels from as far as pixel 92: a smaller strip is refused here.
  if (LinkLightStrip.Width() < 194 || LinkLightStrip.Height() < 8)
    throw framework::Exception("Picture \"BarLight1.bmp\" is too small for the link light: it needs 194 by 8 pixels");
  LinkLightFrame = framework::Picture::NewBitmap(102, 8);
  for (auto& frame : BlinkFrames) frame = framework::Picture();

  // 7, 8. The indicators in state 1, with their pictures.
  ResetIndicators();

  // 9.
  BeeperOnPicture.LoadFromFile("Beeper1.bmp");
  BeeperOffPicture.LoadFromFile("Beeper2.bmp");

  // 10.
  LoadSettings();

  // 11.
  OwnThreadId = platform::system().CurrentThreadId();

  // 12. Saved documents go to a Saves folder in the start-up folder.
  SavesFolder = (fs::path(StartFolder) / "Saves").string() + "/";
  fs::path saves = fs::path(StartFolder) / "Saves";
  if (!fs::is_directory(saves, ec)) {
    if (!fs::create_directory(saves, ec) || ec) throw framework::Exception("Cannot create Dirs");
  }

  // 13.
  SaveNumber = 0;
  AppList.clear();
  SavedFileNames.clear();
  CurrentSettingsPage = 1;

  // 14. The title that the single-instance guard and the instance closer look for.
  SetCaption("MainsguardRunning");

  // 15.
  Image1->LoadFromFile("MainFrame.jpg");
  for (auto* page : {Image10, Image11, Image12, Image13}) page->LoadFromFile("Panel1.jpg");
  for (auto* corner : {Image25, Image24, Image23}) corner->LoadFromFile("PanelButtonLeft.jpg");
  Image18->LoadFromFile("Timer.jpg");
  Image19->LoadFromFile("IN.jpg");
  Image20->LoadFromFile("OUT.jpg");
  Image21->LoadFromFile("BD.jpg");
  Image5->LoadFromFile("Bar1.jpg");

  // 16.
  SetRoundedRegion(50, 50);
}

TMainForm::~TMainForm() = default;

void TMainForm::ShowCountdownTime(double t) {
  if (!(t > 0)) t = 0;  // NaN too
  // Rounded to the millisecond as a whole, so a span a hair short of a full
  // day carries into the hours as it does into the minutes.
  const long long ms = std::llround(std::min(t, 1e9) * kMillisecondsPerDay);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld", ms / 3600000);
  LaBTimeHour->SetCaption(buffer);
  std::snprintf(buffer, sizeof buffer, "%02lld", ms / 60000 % 60);
  LaBTimeMin->SetCaption(buffer);
  std::snprintf(buffer, sizeof buffer, "%02lld", ms / 1000 % 60);
  LaBTimeSec->SetCaption(buffer);
}

void TMainForm::LoadSettings() {
  SettingsFile::Load(SettingsFile::kFileName, Settings,
                     [this] { ShowCountdownTime(MinutesToDays(Settings.UtilityFaultShutdownTime)); });
}

void TMainForm::SaveSettings() { SettingsFile::Save(SettingsFile::kFileName, Settings); }

void TMainForm::TiInitTimer() {
  MegaData = MegaDataForm;
  TiInit->SetEnabled(false);
  TiIconAnim->SetEnabled(true);
  TiGuage->SetEnabled(true);
  if (Settings.ShowMinimize) MinimizeToTray();
}

void TMainForm::MinimizeToTray() {
  if (auto* app = framework::Application::Instance()) app->Minimize();
  Settings.ShowMinimize = true;
  SaveSettings();
}
