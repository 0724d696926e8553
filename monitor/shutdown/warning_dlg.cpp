#include "monitor/shutdown/warning_dlg.h"

#include <exception>
#include <string>

#include "framework/exception.h"
#include "framework/message_box.h"
#include "framework/picture.h"

namespace {

struct AlarmPictures {
  const char* first;
  const char* second;
};

// The file names are those the artwork has always been delivered under.
const AlarmPictures* PicturesOf(PowerEvent kind) {
  static const AlarmPictures kPictures[] = {
      {"ac_fail_1A.jpg", "ac_fail_2A.jpg"},     {"battery_low_1A.jpg", "battery_low_2A.jpg"},
      {"ac_resurme_1.jpg", "ac_resurme_2.jpg"}, {"batt_recover_1.jpg", "batt_recover_2.jpg"},
      {"ups_fail_1a.jpg", "ups_fail_2a.jpg"},
  };
  const int i = static_cast<int>(kind);
  return i >= 1 && i <= 5 ? &kPictures[i - 1] : nullptr;
}

}  // namespace

bool AlarmSwitchedOn(const SettingsGroup& settings, PowerEvent kind) {
  switch (kind) {
    case PowerEvent::UtilityFailure:
      return settings.ShowUtilityFaultDialog;
    case PowerEvent::BatteryLow:
      return settings.ShowBatteryLowDialog;
    case PowerEvent::PowerRestored:
      return settings.ShowUtilityResumeDialog;
    case PowerEvent::BatteryRecovered:
      return settings.ShowBatteryResumeDialog;
    case PowerEvent::UpsFailure:
      return settings.ShowUPSFaultDialog;
  }
  return false;
}

TWarningDlg::TWarningDlg() : framework::Form("WarningDlg") {
  CreateControls();
  SetRoundedRegion(15, 15);
}

void TWarningDlg::LoadAlarmPictures(PowerEvent kind) {
  const AlarmPictures* names = PicturesOf(kind);
  if (!names) return;
  framework::Picture first, second;
  first.LoadFromFile(names->first);
  second.LoadFromFile(names->second);
  Image1->SetPicture(first);
  Image3->SetPicture(second);
}

void TWarningDlg::ShowAlarm(PowerEvent kind) {
  try {
    LoadAlarmPictures(kind);
  } catch (const std::exception& e) {
    // Shown without blocking; the pop-up keeps what it showed, since a pop-up
    // with another kind's pictures would tell the user the wrong thing.
    framework::MessageBox::ShowError(e.what());
    return;
  }
  if (Visible()) {
    SetWindowState(framework::WindowState::Minimized);
    RestorePending = true;
    TiDelayShow->SetEnabled(true);
    return;
  }
  SetWindowState(framework::WindowState::Normal);
  Show();
}

void TWarningDlg::TiBlinkShowTimer() {
  // Back in view after ticks left out: the blink keeps the phase it would have.
  if (TiBlinkShow->Skipped() % 2 == 1) BlinkPhase = BlinkPhase == 0 ? 1 : 0;
  Image3->SetVisible(BlinkPhase != 0);
  BlinkPhase = BlinkPhase == 0 ? 1 : 0;
}

void TWarningDlg::TiDelayShowTimer() {
  if (!RestorePending) return;
  RestorePending = false;
  SetWindowState(framework::WindowState::Normal);
  TiDelayShow->SetEnabled(false);
}

void TWarningDlg::Image1MouseDown(int x, int y) {
  Dragging = true;
  DragStartX = x;
  DragStartY = y;
  DragFrom(framework::MouseScreenPos());
}

void TWarningDlg::Image1MouseMove(int, int) {
  if (!Dragging) return;
  DragTo(framework::MouseScreenPos());
}

void TWarningDlg::Image1MouseUp() { Dragging = false; }
// Only a release over the button closes: pressing it and sliding off is a change of mind.
void TWarningDlg::Image2MouseUp(int x, int y) {
  if (x >= 0 && y >= 0 && x < Image2->Width() && y < Image2->Height()) Hide();
}
void TWarningDlg::Image4Click() { SetWindowState(framework::WindowState::Minimized); }
void TWarningDlg::Image5Click() { Hide(); }
