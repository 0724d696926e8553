#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "framework/picture.h"
#include "tests/display/display_fixture.h"

namespace fs = std::filesystem;
using framework::WindowState;

namespace {

// Whether a control shows exactly the picture of that file.
bool Shows(const framework::Image* image, const std::string& file) {
  framework::Picture expected;
  expected.LoadFromFile(file);
  const auto& shown = image->GetPicture();
  if (shown.Width() != expected.Width() || shown.Height() != expected.Height()) return false;
  for (int y = 0; y < shown.Height(); y += 3)
    for (int x = 0; x < shown.Width(); x += 3)
      if (shown.Pixel(x, y) != expected.Pixel(x, y)) return false;
  return true;
}

int Count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

bool ShowsKind(const std::string& first, const std::string& second) {
  return Shows(WarningDlg->Image1, first) && Shows(WarningDlg->Image3, second);
}

// A mouse event as the window system delivers it to a control.
void Mouse(framework::Control* control, QEvent::Type type, int x, int y) {
  QWidget* w = control->Widget();
  const QPointF local(x, y);
  const QPointF global = w->mapToGlobal(local);
  const bool up = type == QEvent::MouseButtonRelease;
  QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void ClickOn(framework::Control* control, int x, int y) {
  Mouse(control, QEvent::MouseButtonPress, x, y);
  Mouse(control, QEvent::MouseButtonRelease, x, y);
}

}  // namespace

// The whole monitor, with the refresh cycle driven on a record the test writes.
class AlarmPopup : public DisplayFixture {
 protected:
  void SetUp() override {
    Connect();
    Settle();
    FreezeProtocol();
    recorded.calls.clear();
  }
  // Mains failure and low battery seen in the same refresh tick.
  void FailureWithLowBattery() {
    MegaDataForm->UtilityFail = 1;
    MegaDataForm->BatteryLow = 1;
    Tick();
  }
};

TEST_F(AlarmPopup, TwoEventsInOneTickEndWithTheSecondKindHalfASecondLater) {
  MainForm->Settings.SaveAuto = true;
  EXPECT_FALSE(WarningDlg->Visible());
  FailureWithLowBattery();
  // Shown for the failure, then dropped away for the low battery.
  EXPECT_TRUE(WarningDlg->Visible());
  EXPECT_EQ(WarningDlg->GetWindowState(), WindowState::Minimized);
  EXPECT_TRUE(ShowsKind("battery_low_1A.jpg", "battery_low_2A.jpg"));
  Advance(500);
  EXPECT_EQ(WarningDlg->GetWindowState(), WindowState::Normal);
  EXPECT_FALSE(WarningDlg->TiDelayShow->Enabled());
  EXPECT_TRUE(ShowsKind("battery_low_1A.jpg", "battery_low_2A.jpg"));
  EXPECT_EQ(WarningDlg->Left(), 198);
  EXPECT_EQ(WarningDlg->Top(), 168);
  EXPECT_EQ(WarningDlg->Width(), 264);
  EXPECT_EQ(WarningDlg->Height(), 144);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AlarmPopup, ASwitchedOffKindShowsNothingAndLeavesAShownPopupAlone) {
  MainForm->Settings.ShowBatteryLowDialog = false;
  FailureWithLowBattery();
  Advance(1000);
  EXPECT_TRUE(WarningDlg->Visible());
  EXPECT_EQ(WarningDlg->GetWindowState(), WindowState::Normal);
  EXPECT_TRUE(ShowsKind("ac_fail_1A.jpg", "ac_fail_2A.jpg"));

  // With every kind off, power back and the fault show nothing at all.
  WarningDlg->Hide();
  auto& s = MainForm->Settings;
  s.ShowUtilityFaultDialog = s.ShowUtilityResumeDialog = s.ShowBatteryResumeDialog = s.ShowUPSFaultDialog = false;
  MegaDataForm->UtilityFail = 0;
  MegaDataForm->BatteryLow = 0;
  MegaDataForm->UpsFault = 1;
  Tick();
  Advance(1000);
  EXPECT_EQ(Count(recorded.calls, "RaisePowerAlarm 3"), 1);
  EXPECT_EQ(Count(recorded.calls, "RaisePowerAlarm 5"), 1);
  EXPECT_FALSE(WarningDlg->Visible());
}

// A missing picture is named and the rest of the tick goes on: the countdown
// that must lead to the shutdown starts all the same.
TEST_F(AlarmPopup, AMissingPictureIsNamedAndStopsNothing) {
  MainForm->Settings.SaveAuto = true;
  fs::rename(Picture("battery_low_2A.jpg"), Picture("away.jpg"));
  FailureWithLowBattery();
  Advance(500);
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_EQ(messages.messages.front(), "Cannot open picture \"battery_low_2A.jpg\": the file does not exist");
  EXPECT_EQ(Count(recorded.calls, "StartUtilityFaultCountdown"), 1);
  EXPECT_GE(Count(recorded.calls, "StartBatteryLowCountdown"), 1);
  // The pop-up keeps the failure's pictures rather than a mixed pair.
  EXPECT_TRUE(WarningDlg->Visible());
  EXPECT_EQ(WarningDlg->GetWindowState(), WindowState::Normal);
  EXPECT_TRUE(ShowsKind("ac_fail_1A.jpg", "ac_fail_2A.jpg"));

  // Put back, the next alarm shows it: the pictures are read every time.
  fs::rename(Picture("away.jpg"), Picture("battery_low_2A.jpg"));
  MainForm->RaisePowerAlarm(PowerEvent::BatteryLow);
  Advance(500);
  EXPECT_TRUE(ShowsKind("battery_low_1A.jpg", "battery_low_2A.jpg"));
}

TEST_F(AlarmPopup, PicturesAreReadFromDiskForEachAlarm) {
  MainForm->RaisePowerAlarm(PowerEvent::PowerRestored);
  EXPECT_TRUE(ShowsKind("ac_resurme_1.jpg", "ac_resurme_2.jpg"));
  WarningDlg->Hide();
  // The user's own artwork, changed while the program runs.
  fs::copy_file(Picture("ups_fail_1a.jpg"), Picture("ac_resurme_1.jpg"), fs::copy_options::overwrite_existing);
  MainForm->RaisePowerAlarm(PowerEvent::PowerRestored);
  EXPECT_TRUE(ShowsKind("ups_fail_1a.jpg", "ac_resurme_2.jpg"));
  // Kinds 4 and 5 have their own pairs.
  WarningDlg->Hide();
  MainForm->RaisePowerAlarm(PowerEvent::BatteryRecovered);
  EXPECT_TRUE(ShowsKind("batt_recover_1.jpg", "batt_recover_2.jpg"));
  WarningDlg->Hide();
  MainForm->RaisePowerAlarm(PowerEvent::UpsFailure);
  EXPECT_TRUE(ShowsKind("ups_fail_1a.jpg", "ups_fail_2a.jpg"));
  // An unknown kind changes nothing.
  WarningDlg->LoadAlarmPictures(static_cast<PowerEvent>(9));
  EXPECT_TRUE(ShowsKind("ups_fail_1a.jpg", "ups_fail_2a.jpg"));
}

// The blink keeps its phase across alarms, and while the pop-up is hidden.
TEST_F(AlarmPopup, TheSecondPictureBlinksEveryHalfSecond) {
  // The window system tells that the pop-up can be seen once its events are in.
  auto raise = [] {
    MainForm->RaisePowerAlarm(PowerEvent::UtilityFailure);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_TRUE(WarningDlg->OnScreen());
  };
  std::vector<bool> seen;
  raise();
  for (int i = 0; i < 4; ++i) {
    Advance(500);
    seen.push_back(WarningDlg->Image3->Visible());
  }
  EXPECT_EQ(seen, (std::vector<bool>{seen[0], !seen[0], seen[0], !seen[0]}));
  // Hidden for three ticks, the blink wakes nobody; shown again by the next
  // alarm, it goes on in the phase it would have had blinking all along: the
  // fourth tick after the last one seen shows what that one did.
  WarningDlg->Hide();
  Advance(1500);
  const int phase = WarningDlg->BlinkPhase;
  raise();
  EXPECT_EQ(WarningDlg->BlinkPhase, phase);
  Advance(500);
  EXPECT_EQ(WarningDlg->Image3->Visible(), seen[3]);
  Advance(500);
  EXPECT_EQ(WarningDlg->Image3->Visible(), !seen[3]);
}

TEST_F(AlarmPopup, HotSpotsCloseAndMinimize) {
  auto* dlg = WarningDlg;
  MainForm->RaisePowerAlarm(PowerEvent::UtilityFailure);
  ClickOn(dlg->Image4, 5, 5);
  EXPECT_EQ(dlg->GetWindowState(), WindowState::Minimized);
  EXPECT_TRUE(dlg->Visible());

  // An alarm while minimized brings it back, with its pictures, 500 ms later.
  MainForm->RaisePowerAlarm(PowerEvent::BatteryLow);
  EXPECT_EQ(dlg->GetWindowState(), WindowState::Minimized);
  Advance(500);
  EXPECT_EQ(dlg->GetWindowState(), WindowState::Normal);
  EXPECT_TRUE(ShowsKind("battery_low_1A.jpg", "battery_low_2A.jpg"));

  ClickOn(dlg->Image5, 5, 5);
  EXPECT_FALSE(dlg->Visible());

  MainForm->RaisePowerAlarm(PowerEvent::UtilityFailure);
  // Pressing the button and sliding off it before letting go keeps the pop-up.
  Mouse(dlg->Image2, QEvent::MouseButtonPress, 10, 10);
  Mouse(dlg->Image2, QEvent::MouseButtonRelease, 60, 10);
  EXPECT_TRUE(dlg->Visible());
  ClickOn(dlg->Image2, 10, 10);
  EXPECT_FALSE(dlg->Visible());
}

TEST_F(AlarmPopup, ADraggedPopupComesBackWhereItWasLeft) {
  auto* dlg = WarningDlg;
  MainForm->RaisePowerAlarm(PowerEvent::UtilityFailure);
  // Grabbed at (50, 60) of the picture and pulled 30 right and 20 up.
  Mouse(dlg->Image3, QEvent::MouseButtonPress, 50, 60);
  Mouse(dlg->Image3, QEvent::MouseMove, 80, 40);
  Mouse(dlg->Image3, QEvent::MouseButtonRelease, 80, 40);
  EXPECT_EQ(dlg->Left(), 228);
  EXPECT_EQ(dlg->Top(), 148);
  // Moving without the button does not drag.
  Mouse(dlg->Image1, QEvent::MouseMove, 10, 10);
  EXPECT_EQ(dlg->Left(), 228);
  ClickOn(dlg->Image5, 5, 5);
  MainForm->RaisePowerAlarm(PowerEvent::PowerRestored);
  EXPECT_TRUE(dlg->Visible());
  EXPECT_EQ(dlg->Left(), 228);
  EXPECT_EQ(dlg->Top(), 148);
}
