/*
 * Drives the UPS Control page's battery-test and beeper controls through DisplayFixture, moving
 * virtual time with Advance and reading back the commands sent, the pending command and the
 * captured messages. The minutes field is checked on Enter, on leaving it, on choosing the minutes
 * test and on Run, and it is clamped to 1..99. Run locks the test choices until the UPS reports a
 * test, a watchdog withdraws the request, or the link comes back after running while disconnected.
 * The beeper button only answers on battery and locks itself for a few seconds after each click.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "tests/display/display_fixture.h"

namespace {

// How many entries equal the text exactly; used to count repeated commands such as "Q\r" across a
// test.
int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// The reset state: no test chosen, every choice and the minutes field editable, and neither Run
// nor Stop enabled.
bool PanelIdle() {
  auto& m = *MainForm;
  return !m.RBTest10->Checked() && !m.RBTestN->Checked() && !m.RBTestL->Checked() && m.RBTest10->Enabled() &&
         m.RBTestN->Enabled() && m.RBTestL->Enabled() && m.EdTN->Enabled() && !m.BuBatteryTestRun->Enabled() &&
         !m.BuBatteryTestStop->Enabled();
}

// The state after Run: choices and the minutes field locked, only Stop usable; which option stays
// checked is not looked at.
bool PanelRequested() {
  auto& m = *MainForm;
  return !m.RBTest10->Enabled() && !m.RBTestN->Enabled() && !m.RBTestL->Enabled() && !m.EdTN->Enabled() &&
         !m.BuBatteryTestRun->Enabled() && m.BuBatteryTestStop->Enabled();
}

}  // namespace

using BatteryTestPanel = DisplayFixture;

// Each typed text ends up in 1..99, for example "1.5e3" reads as 1500 and becomes 99, and "2.7" is
// cut to 2 without a message.
TEST_F(BatteryTestPanel, TheMinutesFieldIsCheckedWithItsThreeMessages) {
  auto& m = *MainForm;
  struct Case {
    const char* typed;
    bool enter;
    const char* message;  // "" none
    const char* after;
  };
  // Text the number conversion rejects ("1.x") asks for numbers; text it
  // reads as 0 (plain letters) is below the limit.
  const Case cases[] = {{"0", false, "Can not less then 1", "1"},
                        {"150", false, "Can not over 99", "99"},
                        {"1.x", true, "Please enter numbers", "1"},
                        {"abc", true, "Can not less then 1", "1"},
                        {"2.7", true, "", "2"},
                        {"45", false, "", "45"},
                        {"-3.0", true, "Can not less then 1", "1"},
                        {"1.5e3", false, "Can not over 99", "99"}};
  // Messages are cleared per case so each case sees only its own message; Enter goes through the
  // key handler, the others through the exit handler.
  for (const auto& c : cases) {
    messages.messages.clear();
    m.EdTN->SetText(c.typed);
    if (c.enter) {
      // The key handler takes the key by reference; 13 is the carriage return that confirms the
      // field.
      char key = 13;
      m.EdTNKeyPress(key);
    } else {
      m.EdTNExit();
    }
    EXPECT_EQ(messages.messages, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.typed;
    EXPECT_EQ(m.EdTN->Text(), c.after) << c.typed;
  }
  // Choosing a test checks the field at once and offers Run.
  messages.messages.clear();
  m.EdTN->SetText("0");
  // Choosing the minutes test checks the "0" at once: one message, and Run becomes available.
  m.RBTestN->Click();
  EXPECT_TRUE(m.RBTestN->Checked());
  EXPECT_TRUE(m.BuBatteryTestRun->Enabled());
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Can not less then 1"});
  char other = 'x';
  // Any key other than Enter does not check again, so the message count stays at one.
  m.EdTNKeyPress(other);
  EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(BatteryTestPanel, ATenSecondTestTheUpsRunsIsClockedAndThePanelResets) {
  Connect();
  Settle();
  auto& m = *MainForm;
  m.Image2Click();  // the "UPS Control" page
  ASSERT_TRUE(m.PaUPSControl->Visible());
  m.RBTest10->Click();
  m.BuBatteryTestRun->Click();
  EXPECT_TRUE(PanelRequested());
  EXPECT_EQ(m.LaTestingTime->Caption(), "00:00:00");
  // The ten-second test is queued as "T\r" right at the click, before any time passes.
  EXPECT_EQ(MegaDataForm->PendingCommand, "T\r");

  framework::Picture testDiagram;
  testDiagram.LoadFromFile("battery_test.jpg");
  bool sawTesting = false, sawDiagram = false;
  // Sixty half-second steps give 30 s, well past the ten-second quick test, so the test both
  // starts and ends inside the loop.
  for (int i = 0; i < 60; ++i) {
    Advance(500);
    if (m.LaUpsStatus->Caption() == "Testing") {
      sawTesting = true;
      // One pixel compared against battery_test.jpg shows that the block diagram switched to the
      // test picture while testing.
      sawDiagram = sawDiagram || m.ImBlockDia->GetPicture().Pixel(100, 50) == testDiagram.Pixel(100, 50);
      // The request counts as served once the UPS reports testing, so the watchdog has nothing
      // left to withdraw.
      EXPECT_FALSE(m.TestPanel->TestRequested);
    }
  }
  EXPECT_TRUE(sawTesting);
  EXPECT_TRUE(sawDiagram);
  EXPECT_EQ(m.LaUpsStatus->Caption(), "Normal");
  EXPECT_TRUE(PanelIdle());
  EXPECT_FALSE(m.TiBackupTester->Enabled());
  // Counted from the click; it stands still once the test has ended.
  const std::string clock = m.LaTestingTime->Caption();
  // The fixed-width "HH:MM:SS" text compares correctly as a string; up to 3 s beyond the 10 s test
  // allows for polling delays.
  EXPECT_TRUE(clock >= "00:00:10" && clock <= "00:00:13") << clock;
  Advance(5000);
  EXPECT_EQ(m.LaTestingTime->Caption(), clock);
}

TEST_F(BatteryTestPanel, ATestTheUpsIgnoresIsWithdrawnByTheWatchdog) {
  Connect();
  Settle();
  Ups().ForceBatteryLow();  // a UPS starts no test on a low battery
  Advance(2000);
  auto& m = *MainForm;
  m.RBTest10->Click();
  m.BuBatteryTestRun->Click();
  // Commands sent before Run are dropped below so that only the test's own traffic is compared.
  const auto before = Commands().size();
  // Ten connected ticks go by; the eleventh withdraws the request.
  for (int i = 0; i < 10; ++i) Advance(500);
  EXPECT_TRUE(PanelRequested());
  EXPECT_TRUE(m.TestPanel->TestRequested);
  Advance(500);
  EXPECT_FALSE(m.TestPanel->TestRequested);
  EXPECT_TRUE(PanelIdle());
  Advance(1500);
  auto commands = Commands();
  commands.erase(commands.begin(), commands.begin() + static_cast<long>(before));
  // The withdrawal sends a cancel after the refused test request, and nothing else follows.
  EXPECT_EQ(commands, (std::vector<std::string>{"T\r", "CT\r"}));
}

TEST_F(BatteryTestPanel, RunWhileDisconnectedWaitsForTheFirstConnectedTick) {
  Unplug();
  Advance(1000);
  auto& m = *MainForm;
  m.RBTestL->Click();
  m.BuBatteryTestRun->Click();
  // While unplugged the clock never starts and the request stays pending, even after 20 s.
  Advance(20000);
  EXPECT_TRUE(PanelRequested());
  EXPECT_EQ(m.LaTestingTime->Caption(), "00:00:00");
  EXPECT_TRUE(m.TestPanel->TestRequested);

  Plug();
  Connect();
  // The first connected tick withdraws the stale request at once, with exactly one cancel.
  EXPECT_TRUE(PanelIdle());
  Advance(2000);
  EXPECT_EQ(Count(Commands(), "CT\r"), 1);
}

TEST_F(BatteryTestPanel, MinutesTestsAndTheirLimits) {
  Connect();
  auto& m = *MainForm;
  m.EdTN->SetText("45");
  m.RBTestN->Click();
  m.BuBatteryTestRun->Click();
  // The minutes go into the command as given, so 45 gives "T45\r"; a single digit is zero-padded,
  // as "T02\r" shows.
  EXPECT_EQ(MegaDataForm->PendingCommand, "T45\r");
  m.BuBatteryTestStopClick();
  EXPECT_EQ(MegaDataForm->PendingCommand, "CT\r");
  EXPECT_TRUE(PanelIdle());

  // A number out of range that escaped the field check: refused, but the
  // panel still waits for the watchdog.
  messages.messages.clear();
  m.RBTestN->Click();
  m.EdTN->SetText("120");
  // Cleared first, so an empty pending command proves that Run queued nothing.
  MegaDataForm->PendingCommand.clear();
  m.BuBatteryTestRun->Click();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Please input 1-99"});
  EXPECT_EQ(MegaDataForm->PendingCommand, "");
  EXPECT_TRUE(PanelRequested());

  // Not an integer: the error is shown and Run goes no further.
  m.BuBatteryTestStopClick();
  m.RBTestN->Click();
  m.EdTN->SetText("x1");
  messages.messages.clear();
  m.BuBatteryTestRun->Click();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"'x1' is not a valid integer value"});
  // A conversion error stops Run before the panel locks, so Stop stays disabled.
  EXPECT_FALSE(m.BuBatteryTestStop->Enabled());
}

TEST_F(BatteryTestPanel, TheBeeperButtonWorksOnBatteryAndLocksForFourSeconds) {
  Connect();
  Settle();
  auto& m = *MainForm;
  // On mains the button is disabled and the picture shows the beeper off.
  EXPECT_FALSE(m.ShUPSTA->Enabled());
  EXPECT_EQ(m.ImUPSBeeper->GetPicture().Pixel(8, 8), m.TestPanel->BeeperOffPicture.Pixel(8, 8));
  Ups().SetMains(false);
  Advance(3000);
  ASSERT_TRUE(m.ShUPSTA->Enabled());
  EXPECT_TRUE(m.LaUPSBeeper->Enabled());
  EXPECT_EQ(m.ImUPSBeeper->GetPicture().Pixel(8, 8), m.TestPanel->BeeperOnPicture.Pixel(8, 8));

  const auto before = Count(Commands(), "Q\r");
  m.ShUPSTAMouseDown();
  // Lime while pressed, then Silver once released, which marks the lock.
  EXPECT_EQ(m.ShUPSTA->BrushColor(), framework::colors::Lime);
  m.ShUPSTAMouseUp();
  EXPECT_EQ(m.ShUPSTA->BrushColor(), framework::colors::Silver);
  Advance(1500);
  m.ShUPSTAMouseDown();  // locked: nothing
  m.ShUPSTAMouseUp();
  EXPECT_EQ(m.ShUPSTA->BrushColor(), framework::colors::Silver);
  // 1.5 s plus 3 s passes the four-second lock, so the button returns to White; only the first
  // click was sent.
  Advance(3000);
  EXPECT_EQ(m.ShUPSTA->BrushColor(), framework::colors::White);
  EXPECT_EQ(Count(Commands(), "Q\r") - before, 1);
  // The picture follows the UPS's flag, not the click.
  EXPECT_EQ(m.ImUPSBeeper->GetPicture().Pixel(8, 8), m.TestPanel->BeeperOffPicture.Pixel(8, 8));

  Ups().SetMains(true);
  Advance(3000);
  EXPECT_FALSE(m.ShUPSTA->Enabled());
}

TEST_F(BatteryTestPanel, TheControlTabLeavesARequestedTestAlone) {
  Connect();
  auto& m = *MainForm;
  m.RBTest10->Click();
  m.BuBatteryTestRun->Click();
  // Switching to another page and back keeps a requested test locked; after Stop and a fresh
  // choice the same switch resets the panel.
  m.Image9Click();
  m.Image2Click();
  EXPECT_TRUE(PanelRequested());
  // The white caption marks the control page as active, the grey one the info page.
  EXPECT_EQ(m.LaPUPSControl->GetFont().color, framework::colors::White);
  EXPECT_EQ(m.LaPUPSInfo->GetFont().color, framework::colors::Grey100);
  m.BuBatteryTestStopClick();
  m.RBTest10->Click();
  m.Image9Click();
  m.Image2Click();
  EXPECT_TRUE(PanelIdle());
}

namespace {

// A press and release of the left button in the middle of a control, as the
// window system delivers them.
void ClickWithMouse(framework::Control* control) {
  // The events go through the widget's own handling, so a disabled control gets the same treatment
  // as a real mouse click.
  QWidget* w = control->Widget();
  const QPointF local(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

}  // namespace

TEST_F(BatteryTestPanel, TheBeeperButtonTakesClicksOnlyInBatteryMode) {
  Connect();
  Settle();
  auto& m = *MainForm;
  m.Image2Click();
  const auto before = Count(Commands(), "Q\r");
  // While the UPS is on mains the press is ignored: the colour stays White and no command is sent.
  ClickWithMouse(m.ShUPSTA);  // on mains: the button is disabled
  Advance(2000);
  EXPECT_EQ(m.ShUPSTA->BrushColor(), framework::colors::White);
  EXPECT_EQ(Count(Commands(), "Q\r"), before);

  Ups().SetMains(false);
  Advance(3000);
  ASSERT_TRUE(m.ShUPSTA->Enabled());
  ClickWithMouse(m.ShUPSTA);
  EXPECT_EQ(m.ShUPSTA->BrushColor(), framework::colors::Silver);
  Advance(2000);
  EXPECT_EQ(Count(Commands(), "Q\r"), before + 1);
}

// Leaving the field by mouse or Tab checks it; losing focus to another window or a popup leaves
// "0" as typed.
TEST_F(BatteryTestPanel, TheMinutesAreCheckedWhenTheFocusMovesOnNotWhenTheWindowLosesIt) {
  auto& m = *MainForm;
  const struct {
    Qt::FocusReason reason;
    bool checked;
  } cases[] = {{Qt::MouseFocusReason, true},
               {Qt::TabFocusReason, true},
               {Qt::ActiveWindowFocusReason, false},
               {Qt::PopupFocusReason, false}};
  for (const auto& c : cases) {
    messages.messages.clear();
    m.EdTN->SetText("0");
    QFocusEvent out(QEvent::FocusOut, c.reason);
    QApplication::sendEvent(m.EdTN->Widget(), &out);
    EXPECT_EQ(messages.messages.size(), c.checked ? 1u : 0u) << c.reason;
    EXPECT_EQ(m.EdTN->Text(), c.checked ? "1" : "0") << c.reason;
  }
}

// Run checks the field being edited first, so "2.7" becomes 2 without a message and the command
// uses the checked value.
TEST_F(BatteryTestPanel, RunClickedWhileTheMinutesAreEditedChecksThemFirst) {
  Connect();
  auto& m = *MainForm;
  m.Image2Click();
  m.RBTestN->Click();
  m.EdTN->SetFocus();
  m.EdTN->SetText("2.7");
  messages.messages.clear();
  m.BuBatteryTestRun->Click();
  EXPECT_EQ(messages.messages, std::vector<std::string>{});
  EXPECT_EQ(m.EdTN->Text(), "2");
  EXPECT_EQ(MegaDataForm->PendingCommand, "T02\r");
}
