#include "monitor/shell/main_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "framework/application.h"
#include "framework/exception.h"
#include "monitor/common/date_time.h"
#include "monitor/settings/settings_file.h"
#include "platform/services.h"
#include "platform/system_info.h"

namespace fs = std::filesystem;

void TMainForm::EnterPicturesFolder() {
  // Everything is read from the pictures folder under the start-up folder;
  // without that folder the first picture load reports the problem.
  std::error_code ec;
  StartFolder = fs::current_path(ec).string();
  fs::current_path(fs::path(StartFolder) / "pictures", ec);
}

void TMainForm::DecideSystemKind() {
  // The system decides the shutdown path and whether USB is offered.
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
}

void TMainForm::MakeSavesFolder() {
  // Saved documents go to a Saves folder in the start-up folder.
  SavesFolder = (fs::path(StartFolder) / "Saves").string() + "/";
  const fs::path saves = fs::path(StartFolder) / "Saves";
  std::error_code ec;
  if (!fs::is_directory(saves, ec)) {
    if (!fs::create_directory(saves, ec) || ec) throw framework::Exception("Cannot create Dirs");
  }
}

void TMainForm::LoadFramePictures() {
  Image1->LoadFromFile("MainFrame.jpg");
  for (auto* page : {Image10, Image11, Image12, Image13}) page->LoadFromFile("Panel1.jpg");
  for (auto* corner : {Image25, Image24, Image23}) corner->LoadFromFile("PanelButtonLeft.jpg");
  Image18->LoadFromFile("Timer.jpg");
  Image19->LoadFromFile("IN.jpg");
  Image20->LoadFromFile("OUT.jpg");
  Image21->LoadFromFile("BD.jpg");
  Image5->LoadFromFile("Bar1.jpg");
}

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

void TMainForm::ReloadLinkSettingsPage() { BuSettingP1CancelClick(); }
