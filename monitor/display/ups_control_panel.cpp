/*
 * Carries out the UPS Control page's battery-test and beeper controls. Run sends the chosen test
 * and locks the choices, Stop cancels the test, and Reset frees the choices again. The refresh
 * cycle passes the status it derives to TiBackupTesterTick, which drives the elapsed-time clock,
 * and to TestWatchdogTick, which reports a requested test the UPS never took up. The beeper button
 * sends a toggle when released and then ignores clicks until TiButtonLockerTick has counted its
 * lock down.
 */
#include "monitor/display/ups_control_panel.h"

#include <cmath>

#include "framework/exception.h"
#include "framework/message_box.h"
#include "monitor/common/strtools.h"

namespace {
// Locker ticks during which the beeper button ignores clicks after a toggle. The window's
// button-locker timer ticks every 1000 ms, so this is about four seconds.
constexpr std::int32_t kBeeperLockTicks = 4;
// Connected refresh ticks a requested test waits for the UPS to report it.
constexpr std::int32_t kTestWatchdogTicks = 10;
}  // namespace

void UpsControlPanel::LoadBeeperPictures() {
  BeeperOnPicture.LoadFromFile("Beeper1.bmp");
  BeeperOffPicture.LoadFromFile("Beeper2.bmp");
}

void UpsControlPanel::ChooseTest() {
  c_.BuBatteryTestRun->SetEnabled(true);
  // A bad number left in the field is reported as soon as a test is chosen.
  CheckMinutes();
}

// Leaves the field holding a whole number from 1 to 99. Text that is not a number becomes 1.
// Values below 1 become 1 and values above 99 become 99, each with a message. A fraction is cut
// toward zero, so 2.7 becomes 2.
void UpsControlPanel::CheckMinutes() {
  double v = 0;
  try {
    v = Strtools::TextToNumber(c_.EdTN->Text());
  } catch (const framework::Exception&) {
    c_.EdTN->SetText("1");
    framework::MessageBox::Show("Please enter numbers");
    return;
  }
  // Written as "not at least 1" so that a NaN, which fails every comparison, is also set to 1.
  if (!(v >= 1)) {
    c_.EdTN->SetText("1");
    framework::MessageBox::Show("Can not less then 1");
    v = 1;
  }
  if (v > 99) {
    c_.EdTN->SetText("99");
    framework::MessageBox::Show("Can not over 99");
    v = 99;
  }
  c_.EdTN->SetText(Strtools::FormatGeneral(std::trunc(v)));
}

void UpsControlPanel::MinutesKeyPress(char key) {
  // Key 13 is the carriage return sent by Enter.
  if (key == 13) CheckMinutes();
}

void UpsControlPanel::Run(UpsCommands& ups) {
  if (c_.RBTest10->Checked()) {
    ups.TestTenSeconds();
  } else if (c_.RBTestL->Checked()) {
    ups.TestUntilLow();
  } else if (c_.RBTestN->Checked()) {
    // Not an integer: the error is shown and the rest of Run is skipped.
    const int n = Strtools::TextToInt(c_.EdTN->Text());
    if (n < 1 || n > 99)
      framework::MessageBox::Show("Please input 1-99");
    else
      ups.TestMinutes(n);
  }
  // The clock counts from the moment the command is sent, not from when the UPS first reports the
  // test.
  TestStartTime = clock_.Now();
  TestElapsed = 0;
  c_.TiBackupTester->SetEnabled(true);
  for (auto* radio : {c_.RBTest10, c_.RBTestN, c_.RBTestL}) radio->SetEnabled(false);
  c_.EdTN->SetEnabled(false);
  c_.BuBatteryTestRun->SetEnabled(false);
  c_.BuBatteryTestStop->SetEnabled(true);
  c_.LaTestingTime->SetCaption("00:00:00");
  TestRequested = true;
  // Together with TestRequested, this count lets TestWatchdogTick withdraw the request if the UPS
  // never reports a test.
  TestWatchdogTicks = kTestWatchdogTicks;
}

void UpsControlPanel::Stop(UpsCommands& ups, UpsStatus currentStatus, UpsMode currentMode) {
  // While the UPS still reports a test the panel stays; the refresh cycle
  // resets it when the test ends.
  if (currentStatus != UpsStatus::Testing) Reset();
  // The cancel is sent even when the panel stays as it is. Stop is disabled at once in both cases.
  ups.CancelTest();
  c_.BuBatteryTestStop->SetEnabled(false);
  // Outside battery mode the beeper control is switched off here.
  if (currentMode != UpsMode::Battery) DisableBeeperControl();
}

void UpsControlPanel::Reset() {
  for (auto* radio : {c_.RBTest10, c_.RBTestN, c_.RBTestL}) {
    radio->SetChecked(false);
    radio->SetEnabled(true);
  }
  c_.EdTN->SetEnabled(true);
  // Run stays off until ChooseTest is called for a new choice.
  c_.BuBatteryTestRun->SetEnabled(false);
  c_.BuBatteryTestStop->SetEnabled(false);
}

void UpsControlPanel::TiBackupTesterTick(UpsStatus current) {
  // Waiting holds until the UPS reports Testing. Running updates the elapsed time. On the tick the
  // UPS stops reporting the test, Running makes one last update and moves to Ended. The tick after
  // that stops this timer and goes back to Waiting for the next test.
  switch (TestClockPhase) {
    case ClockPhase::Waiting:
      if (current == UpsStatus::Testing) TestClockPhase = ClockPhase::Running;
      break;
    case ClockPhase::Running:
      if (current != UpsStatus::Testing) TestClockPhase = ClockPhase::Ended;
      TestElapsed = clock_.Now() - TestStartTime;
      break;
    case ClockPhase::Ended:
      c_.TiBackupTester->SetEnabled(false);
      TestClockPhase = ClockPhase::Waiting;
      break;
  }
  char text[16];
  // The caption is rewritten on every tick, so while Waiting it shows the zero that Run set.
  c_.LaTestingTime->SetCaption(platform::FormatHms(TestElapsed, text));
}

bool UpsControlPanel::TestWatchdogTick(UpsStatus current) {
  if (current == UpsStatus::Testing) {
    TestRequested = false;
    return false;
  }
  // This uses a post-decrement. After Run sets 10, ten calls without Testing return false as the
  // count goes from 10 down to 1. The eleventh call, at 0, withdraws the request. At two refresh
  // ticks a second that is about five seconds. Once TestRequested is cleared, the count is not
  // touched again.
  if (!TestRequested || TestWatchdogTicks-- > 0) return false;
  TestRequested = false;
  return true;
}

void UpsControlPanel::BeeperMouseDown() {
  // Lime shows the press only while the button is unlocked.
  if (BeeperLockTicks <= 0) c_.ShUPSTA->SetBrushColor(framework::colors::Lime);
}

void UpsControlPanel::BeeperMouseUp(UpsCommands& ups) {
  if (BeeperLockTicks > 0) return;
  ups.ToggleBeeper();
  BeeperLockTicks = kBeeperLockTicks;
  // Silver marks the lock until TiButtonLockerTick brings the count to 0 and paints the button
  // white again.
  c_.ShUPSTA->SetBrushColor(framework::colors::Silver);
}

void UpsControlPanel::TiButtonLockerTick() {
  --BeeperLockTicks;
  // The count keeps going down on every locker tick, so any value at or below 0 means unlocked.
  if (BeeperLockTicks <= 0) c_.ShUPSTA->SetBrushColor(framework::colors::White);
}

void UpsControlPanel::EnableBeeperControl() {
  c_.ShUPSTA->SetEnabled(true);
  c_.LaUPSBeeper->SetEnabled(true);
  c_.ImUPSBeeper->SetPicture(BeeperOnPicture);
}

void UpsControlPanel::DisableBeeperControl() {
  c_.ShUPSTA->SetEnabled(false);
  c_.LaUPSBeeper->SetEnabled(false);
  c_.ImUPSBeeper->SetPicture(BeeperOffPicture);
}

void UpsControlPanel::ShowBeeperPicture(bool on) {
  c_.ImUPSBeeper->SetPicture(on ? BeeperOnPicture : BeeperOffPicture);
}
