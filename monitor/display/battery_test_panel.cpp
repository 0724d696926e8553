// The "UPS Control" page: the UPS's battery tests, the elapsed-time clock and
// the beeper switch. The panel never assumes a command worked: it follows the
// UPS's own flags through the refresh cycle, and a watchdog there withdraws a
// request the UPS never takes up.
#include <cmath>

#include "framework/exception.h"
#include "framework/message_box.h"
#include "monitor/common/strtools.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/main_form.h"
#include "platform/clock.h"
#include "platform/services.h"

void TMainForm::RBTest10Click() {
  BuBatteryTestRun->SetEnabled(true);
  // A bad number left in the field is reported as soon as a test is chosen.
  EdTNExit();
}

void TMainForm::EdTNExit() {
  double v = 0;
  try {
    v = Strtools::TextToNumber(EdTN->Text());
  } catch (const framework::Exception&) {
    EdTN->SetText("1");
    framework::MessageBox::Show("Please enter numbers");
    return;
  }
  if (!(v >= 1)) {
    EdTN->SetText("1");
    framework::MessageBox::Show("Can not less then 1");
    v = 1;
  }
  if (v > 99) {
    EdTN->SetText("99");
    framework::MessageBox::Show("Can not over 99");
    v = 99;
  }
  EdTN->SetText(Strtools::FormatGeneral(std::trunc(v)));
}

void TMainForm::EdTNKeyPress(char& key) {
  if (key == 13) EdTNExit();
}

void TMainForm::BuBatteryTestRunClick() {
  if (RBTest10->Checked()) {
    MegaData->TestTenSeconds();
  } else if (RBTestL->Checked()) {
    MegaData->TestUntilLow();
  } else if (RBTestN->Checked()) {
    // Not an integer: the error is shown and the rest of Run is skipped.
    const int n = Strtools::TextToInt(EdTN->Text());
    if (n < 1 || n > 99)
      framework::MessageBox::Show("Please input 1-99");
    else
      MegaData->TestMinutes(n);
  }
  TestStartTime = platform::clock().Now();
  TestElapsed = 0;
  TiBackupTester->SetEnabled(true);
  for (auto* radio : {RBTest10, RBTestN, RBTestL}) radio->SetEnabled(false);
  EdTN->SetEnabled(false);
  BuBatteryTestRun->SetEnabled(false);
  BuBatteryTestStop->SetEnabled(true);
  LaTestingTime->SetCaption("00:00:00");
  TestRequested = true;
  TestWatchdogTicks = 10;
}

void TMainForm::BuBatteryTestStopClick() {
  // While the UPS still reports a test the panel stays; the refresh cycle
  // resets it when the test ends.
  if (UpsStatusState != UpsStatus::Testing) ResetTestPanel();
  MegaData->CancelTest();
  BuBatteryTestStop->SetEnabled(false);
  if (UpsModeState != UpsMode::Battery) DisableBeeperControl();
}

void TMainForm::TiBackupTesterTimer() {
  using Phase = TestPanelState::ClockPhase;
  switch (TestPanel.TestClockPhase) {
    case Phase::Waiting:
      if (UpsStatusState == UpsStatus::Testing) TestPanel.TestClockPhase = Phase::Running;
      break;
    case Phase::Running:
      if (UpsStatusState != UpsStatus::Testing) TestPanel.TestClockPhase = Phase::Ended;
      TestElapsed = platform::clock().Now() - TestStartTime;
      break;
    case Phase::Ended:
      TiBackupTester->SetEnabled(false);
      TestPanel.TestClockPhase = Phase::Waiting;
      break;
  }
  char text[16];
  LaTestingTime->SetCaption(platform::FormatHms(TestElapsed, text));
}

void TMainForm::ShUPSTAMouseDown() {
  if (BeeperLockTicks <= 0) ShUPSTA->SetBrushColor(framework::colors::Lime);
}

void TMainForm::ShUPSTAMouseUp() {
  if (BeeperLockTicks > 0) return;
  MegaData->ToggleBeeper();
  BeeperLockTicks = 4;
  ShUPSTA->SetBrushColor(framework::colors::Silver);
}

void TMainForm::TiButtonLockerTimer() {
  --BeeperLockTicks;
  if (BeeperLockTicks <= 0) ShUPSTA->SetBrushColor(framework::colors::White);
}

void TMainForm::ResetTestPanel() {
  for (auto* radio : {RBTest10, RBTestN, RBTestL}) {
    radio->SetChecked(false);
    radio->SetEnabled(true);
  }
  EdTN->SetEnabled(true);
  BuBatteryTestRun->SetEnabled(false);
  BuBatteryTestStop->SetEnabled(false);
}

void TMainForm::EnableBeeperControl() {
  ShUPSTA->SetEnabled(true);
  LaUPSBeeper->SetEnabled(true);
  ImUPSBeeper->SetPicture(BeeperOnPicture);
}

void TMainForm::DisableBeeperControl() {
  ShUPSTA->SetEnabled(false);
  LaUPSBeeper->SetEnabled(false);
  ImUPSBeeper->SetPicture(BeeperOffPicture);
}

void TMainForm::ShowBeeperPicture(bool on) { ImUPSBeeper->SetPicture(on ? BeeperOnPicture : BeeperOffPicture); }
