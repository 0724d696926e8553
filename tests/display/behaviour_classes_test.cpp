// The display's behaviour classes on their own: the record, the clock and a
// few controls on a scratch window are all they are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/form.h"
#include "monitor/display/battery_capacity.h"
#include "monitor/display/status_refresh.h"
#include "monitor/display/ups_control_panel.h"
#include "tests/support/test_platform.h"

namespace {

// The record of a connected 12 V standby UPS on mains at 30 % load; flags are
// the status answer's eight characters, utility fail first.
struct Record : TBaseDataForm {
  // Each of the first eight characters of flags sets one field: only '1' gives 1 and anything else
  // gives 0, so "10001000" sets UtilityFail and StandbyType. The voltages give empty 10.0 V, full
  // 13.6 V and a battery at 13.6 V, so capacity starts at 100 %.
  explicit Record(const std::string& flags = "00001000", double input = 230) {
    // The pointers follow the character order of the status answer; reordering them would make
    // each character set a different flag.
    std::uint8_t* const fields[] = {&UtilityFail, &BatteryLow,     &BoostBuckActive, &UpsFault,
                                    &StandbyType, &TestInProgress, &ShutdownActive,  &BeeperOn};
    // flags must hold at least eight characters, because all eight are read without a length
    // check.
    for (std::size_t i = 0; i < 8; ++i) *fields[i] = flags[i] == '1' ? 1 : 0;
    InputVoltage = input;
    RatedVoltage = 230;
    BatteryEmptyVoltage = 10.0;
    BatteryFullVoltage = 13.6;
    BatteryVoltage = 13.6;
    // This load is what the mains hint reports in the capacity test, "Load Capacity 30%".
    LoadPercent = 30;
    UpsConnected = 1;
  }
};

// "mode status battery ac" as numbers, for readable failures.
std::string Text(const IndicatorCodes& c) {
  // The four codes become numbers joined by spaces, so a failing EXPECT_EQ prints both sides
  // readably; the order matches the four captions in the status refresh tests.
  return std::to_string(static_cast<int>(c.UpsModeState)) + " " + std::to_string(static_cast<int>(c.UpsStatusState)) +
         " " + std::to_string(static_cast<int>(c.BatteryStatusState)) + " " +
         std::to_string(static_cast<int>(c.AcStatusState));
}

}  // namespace

// Each row is a flag string and an input voltage against the rated 230 V. A set boost/buck flag
// gives Boost below 230 V, Buck above it and Normal at exactly 230 V, and it outranks the Battery
// mode that a utility failure gives. A test in progress forces Battery mode. In status, Fault
// outranks Testing and Shutdown outranks Fault. A battery-low flag gives Empty whether or not
// mains is present.
TEST(RefreshCodes, TheFourCodesOfARecordLaterRulesWinning) {
  testing_support::TestPlatform platform;
  struct Case {
    const char* flags;
    double input;
    IndicatorCodes codes;
  };
  using M = UpsMode;
  using S = UpsStatus;
  using B = BatteryState;
  using A = AcState;
  const Case cases[] = {
      {"00001000", 230, {M::Normal, S::Normal, B::Normal, A::Normal}},
      {"00000000", 230, {M::Bypass, S::Normal, B::Normal, A::Normal}},  // on-line on mains
      {"10001000", 230, {M::Battery, S::Normal, B::Normal, A::Abnormal}},
      {"11001000", 230, {M::Battery, S::Normal, B::Empty, A::Abnormal}},
      {"01001000", 230, {M::Normal, S::Normal, B::Empty, A::Normal}},
      {"00101000", 200, {M::Boost, S::Normal, B::Normal, A::Normal}},
      {"00101000", 245, {M::Buck, S::Normal, B::Normal, A::Normal}},
      {"00101000", 230, {M::Normal, S::Normal, B::Normal, A::Normal}},   // correcting nothing
      {"10101000", 200, {M::Boost, S::Normal, B::Normal, A::Abnormal}},  // boost outranks battery
      {"00001100", 230, {M::Battery, S::Testing, B::Normal, A::Normal}},
      {"00011100", 230, {M::Battery, S::Fault, B::Normal, A::Normal}},
      {"00011110", 230, {M::Battery, S::Shutdown, B::Normal, A::Normal}},
      {"00001001", 230, {M::Normal, S::Normal, B::Normal, A::Normal}},  // the beeper is no code
  };
  // Each case gets a fresh Record, and a failure names the flags and the voltage.
  for (const auto& c : cases) {
    const Record ups(c.flags, c.input);
    EXPECT_EQ(Text(DecideIndicatorCodes(ups)), Text(c.codes)) << c.flags << " at " << c.input << " V";
  }
}

TEST(BatteryCapacityModel, PercentHintAndTheHoldsAfterAModeSwitch) {
  testing_support::TestPlatform platform;
  BatteryCapacity model;
  Record ups;
  ups.BatteryFullVoltage = -4.0;  // no valid ratings
  CapacityShown shown = model.Step(ups, UpsMode::Normal);
  EXPECT_EQ(shown.text, "NA");
  EXPECT_EQ(shown.bar, 0);
  EXPECT_FALSE(shown.hint);

  ups.BatteryFullVoltage = 13.6;
  // 11.8 V on the 10.0 to 13.6 V line is 1.8 / 3.6 of the way, which is 50 %; the bar takes the
  // same number as the text.
  ups.BatteryVoltage = 11.8;
  shown = model.Step(ups, UpsMode::Normal);
  EXPECT_EQ(shown.text, "50");
  EXPECT_EQ(shown.bar, 50);
  // In Normal mode the hint reports the load; in Bypass it reports the battery capacity.
  EXPECT_EQ(shown.hint, "Load Capacity 30%");
  EXPECT_EQ(model.Step(ups, UpsMode::Bypass).hint, "Battery Capacity 50%");

  // Before the first connection nothing is held; after it, three ticks into
  // battery operation and five out of it.
  model.EnterBatteryMode();
  // The mode switch came before any LinkRestored call, so Step shows the value at once instead of
  // holding it.
  EXPECT_TRUE(model.Step(ups, UpsMode::Battery).text);
  model.LinkRestored();
  // The helper counts consecutive Steps whose text is empty, meaning the previous value is held,
  // and stops at the first Step that carries a text.
  auto heldTicks = [&](UpsMode mode) {
    int held = 0;
    while (!model.Step(ups, mode).text) ++held;
    return held;
  };
  model.EnterBatteryMode();
  // Into battery mode, three ticks are held and the fourth shows the new value.
  EXPECT_EQ(heldTicks(UpsMode::Battery), 3);
  model.LeaveBatteryMode();
  // Out of battery mode the hold lasts five ticks.
  EXPECT_EQ(heldTicks(UpsMode::Normal), 5);

  // An on-line UPS reports one cell's voltage.
  ups.StandbyType = 0;
  ups.BatteryVoltage = 2.05;
  // With StandbyType 0 and a voltage this small, the value is read as one cell's voltage, and 2.05
  // V gives 64 %.
  EXPECT_EQ(model.Step(ups, UpsMode::Bypass).text, "64");
}

namespace {

// Each command the panel sends is kept as a string in the order sent, so a test can compare the
// whole sequence. TestMinutes adds its minute count; ShutdownUps drops its argument.
class RecordingCommands : public UpsCommands {
 public:
  void TestTenSeconds() override { sent.push_back("TestTenSeconds"); }
  void TestMinutes(std::int32_t minutes) override { sent.push_back("TestMinutes " + std::to_string(minutes)); }
  void TestUntilLow() override { sent.push_back("TestUntilLow"); }
  void CancelTest() override { sent.push_back("CancelTest"); }
  void ToggleBeeper() override { sent.push_back("ToggleBeeper"); }
  void ShutdownUps(double) override { sent.push_back("ShutdownUps"); }
  std::vector<std::string> sent;
};

// The panel with its controls on a scratch window, commands recorded.
class PanelAlone : public ::testing::Test {
 protected:
  // Each control is made on the scratch window in the order of the fields of
  // UpsControlPanel::Controls. This works because window_ and platform are declared before
  // controls_ and panel, and members are initialised in declaration order, not in the order of
  // this list.
  PanelAlone()
      : controls_{window_.Make<framework::RadioButton>("RBTest10", "Test 10 Sec"),
                  window_.Make<framework::RadioButton>("RBTestN", "Test"),
                  window_.Make<framework::RadioButton>("RBTestL", "Test Until Battery Low"),
                  window_.Make<framework::Edit>("EdTN", "1"),
                  window_.Make<framework::Button>("BuBatteryTestRun", "Run"),
                  window_.Make<framework::Button>("BuBatteryTestStop", "Stop"),
                  window_.Make<framework::Label>("LaTestingTime", "00:00:00"),
                  window_.MakeTimer("TiBackupTester", 500, false),
                  window_.Make<framework::Shape>("ShUPSTA"),
                  window_.Make<framework::Label>("LaUPSBeeper", "Beeper ON/OFF"),
                  window_.Make<framework::Image>("ImUPSBeeper")},
        panel(controls_, platform.clock) {}

  // The panel at rest: the test choices are offered but unchecked, the minutes box is enabled, and
  // both Run and Stop are off.
  bool Idle() const {
    const auto& c = controls_;
    return c.RBTest10->Enabled() && !c.RBTest10->Checked() && c.EdTN->Enabled() && !c.BuBatteryTestRun->Enabled() &&
           !c.BuBatteryTestStop->Enabled();
  }
  // ChooseTest reads the checked choice, so it must come before Run, which sends the command
  // through ups.
  void RunTenSeconds() {
    controls_.RBTest10->SetChecked(true);
    panel.ChooseTest();
    panel.Run(ups);
  }

  testing_support::TestPlatform platform;
  testing_support::MessageRecorder messages;
  RecordingCommands ups;

 private:
  framework::Form window_{"Scratch"};

 protected:
  const UpsControlPanel::Controls controls_;
  UpsControlPanel panel;
};

}  // namespace

// Run marks a request as pending. The watchdog returns true only on the eleventh tick without a
// Testing status, and that tick also clears TestRequested. After that there is nothing left to
// withdraw, so the next tick returns false.
TEST_F(PanelAlone, ARequestTheUpsNeverTakesUpIsWithdrawnOnTheEleventhTick) {
  RunTenSeconds();
  EXPECT_EQ(ups.sent, std::vector<std::string>{"TestTenSeconds"});
  EXPECT_TRUE(panel.TestRequested);
  EXPECT_FALSE(controls_.RBTest10->Enabled());
  EXPECT_TRUE(controls_.BuBatteryTestStop->Enabled());
  for (int tick = 1; tick <= 10; ++tick) EXPECT_FALSE(panel.TestWatchdogTick(UpsStatus::Normal)) << tick;
  EXPECT_TRUE(panel.TestWatchdogTick(UpsStatus::Normal));
  EXPECT_FALSE(panel.TestRequested);
  EXPECT_FALSE(panel.TestWatchdogTick(UpsStatus::Normal));

  // A test the UPS reports is no longer watched, whatever follows.
  RunTenSeconds();
  // Once Testing has been seen the request counts as taken up, so twenty later Normal ticks never
  // withdraw it.
  EXPECT_FALSE(panel.TestWatchdogTick(UpsStatus::Testing));
  for (int tick = 0; tick < 20; ++tick) EXPECT_FALSE(panel.TestWatchdogTick(UpsStatus::Normal));
}

// The clock counts from Run but starts showing only once the UPS reports Testing. 2 s of waiting
// plus 10 s of testing gives 00:00:12. The first Normal tick after that adds the last second,
// giving 00:00:13. Later ticks leave the caption alone, because the timer is off and the phase is
// back to Waiting.
TEST_F(PanelAlone, TheClockRunsWhileTheUpsReportsTheTestAndThenStandsStill) {
  RunTenSeconds();
  ASSERT_TRUE(controls_.TiBackupTester->Enabled());
  platform.Advance(2000);
  panel.TiBackupTesterTick(UpsStatus::Normal);  // not yet reported: the clock waits
  EXPECT_EQ(controls_.LaTestingTime->Caption(), "00:00:00");
  panel.TiBackupTesterTick(UpsStatus::Testing);
  platform.Advance(10000);
  panel.TiBackupTesterTick(UpsStatus::Testing);
  EXPECT_EQ(controls_.LaTestingTime->Caption(), "00:00:12");  // counted from Run
  platform.Advance(1000);
  panel.TiBackupTesterTick(UpsStatus::Normal);  // the test ended: the last reading
  EXPECT_EQ(controls_.LaTestingTime->Caption(), "00:00:13");
  platform.Advance(5000);
  panel.TiBackupTesterTick(UpsStatus::Normal);
  EXPECT_EQ(controls_.LaTestingTime->Caption(), "00:00:13");
  EXPECT_FALSE(controls_.TiBackupTester->Enabled());
  EXPECT_EQ(panel.TestClockPhase, UpsControlPanel::ClockPhase::Waiting);
}

TEST_F(PanelAlone, StopCancelsButLeavesThePanelWhileTheUpsStillTests) {
  RunTenSeconds();
  panel.EnableBeeperControl();
  // The UPS still reports Testing in Battery mode, so the cancel is sent but the panel is not
  // returned to rest. Only Stop is disabled.
  panel.Stop(ups, UpsStatus::Testing, UpsMode::Battery);
  EXPECT_EQ(ups.sent.back(), "CancelTest");
  EXPECT_FALSE(Idle());
  EXPECT_FALSE(controls_.BuBatteryTestStop->Enabled());
  EXPECT_TRUE(controls_.ShUPSTA->Enabled());  // still on battery: the beeper stays offered

  // A Stop that sees a Normal status in Normal mode returns the panel to rest and withdraws the
  // beeper control.
  panel.Stop(ups, UpsStatus::Normal, UpsMode::Normal);
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(controls_.ShUPSTA->Enabled());
}

// The first release sends ToggleBeeper and greys the button. Presses during the next three lock
// ticks send nothing, and the fourth tick turns it white again. After that a release alone, with
// no press before it, sends the command a second time.
TEST_F(PanelAlone, TheBeeperButtonSendsOnceAndLocksForFourTicks) {
  panel.BeeperMouseDown();
  panel.BeeperMouseUp(ups);
  EXPECT_EQ(controls_.ShUPSTA->BrushColor(), framework::colors::Silver);
  for (int tick = 1; tick <= 3; ++tick) {
    panel.TiButtonLockerTick();
    panel.BeeperMouseDown();
    panel.BeeperMouseUp(ups);
    EXPECT_EQ(controls_.ShUPSTA->BrushColor(), framework::colors::Silver) << tick;
  }
  panel.TiButtonLockerTick();
  EXPECT_EQ(controls_.ShUPSTA->BrushColor(), framework::colors::White);
  EXPECT_EQ(ups.sent, std::vector<std::string>{"ToggleBeeper"});
  panel.BeeperMouseUp(ups);
  EXPECT_EQ(ups.sent.size(), 2u);
}

// Standby units report the whole pack and on-line units usually one cell, but
// some on-line units report the pack too: the value decides, per answer.
TEST(BatteryCapacityModel, PackOrCellVoltageIsDecidedByTheValue) {
  // The pack-or-cell choice depends on the voltage value, not on the standby flag. An on-line unit
  // reporting 41.9 V on a 48 V rating is measured on the pack line, while 2.05 V and 3.0 V are
  // measured on the cell line.
  testing_support::TestPlatform platform;
  struct Case {
    const char* what;
    std::uint8_t standby;
    double rated, volts;
    const char* shown;
  } cases[] = {
      {"standby, 12 V pack, full", 1, 12, 13.6, "100"},
      {"standby, 48 V pack", 1, 48, 47.2, "50"},
      {"on-line, one cell", 0, 12, 2.05, "64"},
      {"on-line, one cell at the cut-over", 0, 12, 3.0, "100"},
      {"on-line reporting its 48 V pack, nearly empty", 0, 48, 41.9, "13"},
      {"on-line reporting its 24 V pack, full", 0, 24, 27.2, "100"},
      {"battery voltage not available", 0, 48, kNotAvailable, "NA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model for each case, so no hold from an earlier Step delays the text.
    BatteryCapacity model;
    // All flags are clear, so the mode passed to Step below decides the hint. StandbyType is then
    // set per case.
    Record ups("00000000");
    ups.StandbyType = c.standby;
    ups.RatedBatteryVoltage = c.rated;
    // The empty voltage is five sixths of the rating and the full voltage is 1.36 times the empty
    // one. For 48 V that gives 40 V to 54.4 V, so 47.2 V is 7.2 / 14.4, which is 50 %, and 41.9 V
    // on the same line gives 13 %.
    ups.BatteryEmptyVoltage = c.rated * 5 / 6;
    ups.BatteryFullVoltage = ups.BatteryEmptyVoltage * 1.36;
    ups.BatteryVoltage = c.volts;
    EXPECT_EQ(model.Step(ups, UpsMode::Normal).text, c.shown);
  }
}
