// The unattended shutdown of the whole monitor in virtual time: the
// countdowns from a mains failure to the start of the shutdown sequence, the
// UPS switch-off command on the line and the power-off at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "monitor/link/trans_form.h"
#include "monitor/shutdown/save_files_msg.h"
#include "monitor/shutdown/shutdown_countdowns.h"
#include "monitor/shutdown/system_shutdown.h"
#include "tests/display/display_fixture.h"

namespace {

constexpr double kHour = 1.0 / 24;

std::string Clock() {
  return MainForm->LaBTimeHour->Caption() + " " + MainForm->LaBTimeMin->Caption() + " " +
         MainForm->LaBTimeSec->Caption();
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Every line the transport window's log of what was sent has shown: the log
// clears itself at 100 lines, which may fall between a line and the look at it.
std::vector<std::string> sentLines;
const std::vector<std::string>& SentLog() { return sentLines; }

}  // namespace

class Shutdown : public DisplayFixture {
 protected:
  // Connected to a UPS on mains, with automatic shutdown on and the times of
  // the delivered settings pages (2 minutes, 1 minute for a low battery).
  void SetUp() override {
    auto& changed = TransForm->Memo1->OnChange;
    changed = [next = changed] {
      const auto& lines = TransForm->Memo1->Lines();
      if (!lines.empty()) sentLines.push_back(lines.back());
      if (next) next();
    };
    auto& s = MainForm->Settings;
    s.SaveAuto = true;
    s.ShutdownUPS = true;
    s.UtilityFaultShutdownTime = 2;
    s.BatteryLowShutdownTime = 1;
    s.UPSShutdownGap = 1;
    Connect();
    Settle();
    commandsBefore_ = Commands().size();
  }
  // What the monitor told the UPS since the set-up, beyond its polls.
  std::vector<std::string> NewCommands() const {
    auto all = Commands();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(commandsBefore_, all.size())), all.end()};
  }
  // Virtual time until the condition holds, in 10 ms steps; the time it took.
  std::int64_t AdvanceUntil(const std::function<bool()>& done, std::int64_t limitMs) {
    std::int64_t waited = 0;
    while (!done() && waited < limitMs) {
      Advance(10);
      waited += 10;
    }
    return waited;
  }
  bool SequenceStarted() const { return MainForm->TiCloseApps->Enabled() && !MainForm->TiGuage->Enabled(); }
  bool Counting() const { return MainForm->TiUPFault->Enabled() || MainForm->TiBatteryLow->Enabled(); }
  // The mains fails on the UPS; until the monitor shows it.
  void MainsFails() {
    Ups().SetMains(false);
    AdvanceUntil([] { return MainForm->LaACStatus->Caption() == "Abnormal"; }, 5000);
    ASSERT_EQ(MainForm->LaACStatus->Caption(), "Abnormal");
  }

 private:
  std::size_t commandsBefore_ = 0;
};

TEST_F(Shutdown, MainsFailureCountsDownAndEndsInTheUpsSwitchOffAndThePowerOff) {
  MainsFails();
  EXPECT_EQ(Clock(), "00 02 00");
  EXPECT_TRUE(MainForm->TiUPFault->Enabled());
  Advance(30'000);
  // 29.7 s in, at the last countdown tick: whole seconds shown, the rest dropped.
  EXPECT_EQ(Clock(), "00 01 30");

  const std::int64_t toZero = AdvanceUntil([&] { return SequenceStarted(); }, 100'000);
  EXPECT_EQ(Clock(), "00 00 00");
  EXPECT_NEAR(30'000 + toZero, 120'000, 340);
  for (auto* timer : {MainForm->TiInit, MainForm->TiLinkAnim, MainForm->TiIconAnim, MainForm->TiGuage,
                      MainForm->TiUPFault, MainForm->TiBatteryLow, MainForm->TiBackupTester})
    EXPECT_FALSE(timer->Enabled()) << timer->Name();

  // Closing the applications ends in the system shutdown: the UPS is told
  // within about a second, the power-off comes on the third TiTerm tick, and
  // the saved-files list is offered at the next start.
  SaveFilesMsg->CBShowNextTime->SetChecked(false);
  const std::int64_t toFinish = AdvanceUntil([] { return MainForm->TiTerm->Enabled(); }, 300'000);
  ASSERT_TRUE(MainForm->TiTerm->Enabled()) << toFinish;
  EXPECT_TRUE(SaveFilesMsg->CBShowNextTime->Checked());
  EXPECT_TRUE(NewCommands().empty());
  const std::int64_t toCommand = AdvanceUntil([&] { return !NewCommands().empty(); }, 5000);
  EXPECT_LE(toCommand, 1100);
  EXPECT_EQ(NewCommands(), std::vector<std::string>{"S01\r"});
  Advance(2900 - toCommand);
  EXPECT_EQ(platform_.power.powerOffs, 0);
  EXPECT_TRUE(MainForm->Visible());
  Advance(200);
  EXPECT_EQ(platform_.power.powerOffs, 1);
  EXPECT_FALSE(MainForm->Visible());
  EXPECT_TRUE(Contains(SentLog(), "Power-off requested: powered off"));
  EXPECT_TRUE(messages.messages.empty());
  // The UPS switches its output off a minute after the command.
  EXPECT_TRUE(Ups().Flags().shutdownActive);
  Advance(10'000);
  EXPECT_EQ(platform_.power.powerOffs, 1);
}

TEST_F(Shutdown, WithoutSwitchingTheUpsOffNoCommandGoesOutAndThePowerGoesOffAllTheSame) {
  MainForm->Settings.ShutdownUPS = false;
  MainsFails();
  AdvanceUntil([] { return MainForm->TiTerm->Enabled(); }, 600'000);
  ASSERT_TRUE(MainForm->TiTerm->Enabled());
  Advance(3500);
  EXPECT_TRUE(NewCommands().empty());
  EXPECT_EQ(platform_.power.powerOffs, 1);
}

TEST_F(Shutdown, WithSaveAutoOffAFailureOnlyShowsAndNothingCountsOrShutsDown) {
  MainForm->Settings.SaveAuto = false;
  MainsFails();
  Advance(300'000);
  EXPECT_FALSE(Counting());
  EXPECT_TRUE(MainForm->TiGuage->Enabled());
  EXPECT_EQ(Clock(), "00 02 00");
  EXPECT_EQ(platform_.power.powerOffs, 0);
}

TEST_F(Shutdown, ALowBatteryTakesOverWhenItsTimeIsShorter) {
  MainsFails();
  Advance(30'000);
  FreezeProtocol();  // from here the test writes the record
  MegaDataForm->BatteryLow = 1;
  const std::int64_t sinceLow = AdvanceUntil([] { return MainForm->TiBatteryLow->Enabled(); }, 1000);
  EXPECT_FALSE(MainForm->TiUPFault->Enabled());
  Advance(400);
  EXPECT_EQ(Clock(), "00 00 59");
  const std::int64_t toZero = AdvanceUntil([&] { return SequenceStarted(); }, 100'000);
  EXPECT_NEAR(sinceLow + 400 + toZero, 60'000, 600);
}

TEST_F(Shutdown, ABatteryLowTimeNotShorterThanWhatIsLeftChangesNothing) {
  MainForm->Settings.BatteryLowShutdownTime = 5;
  MainsFails();
  Advance(10'000);
  FreezeProtocol();
  MegaDataForm->BatteryLow = 1;
  Advance(1000);
  EXPECT_TRUE(MainForm->TiUPFault->Enabled());
  EXPECT_FALSE(MainForm->TiBatteryLow->Enabled());
}

TEST_F(Shutdown, ABatteryLowTimeOfZeroStartsTheShutdownWithinATick) {
  MainForm->Settings.BatteryLowShutdownTime = 0;
  MainsFails();
  FreezeProtocol();
  MegaDataForm->BatteryLow = 1;
  AdvanceUntil([] { return MainForm->TiBatteryLow->Enabled(); }, 1000);
  ASSERT_TRUE(MainForm->TiBatteryLow->Enabled());
  EXPECT_LE(AdvanceUntil([&] { return SequenceStarted(); }, 1000), 330);
}

TEST_F(Shutdown, PowerReturningStopsTheCountdownAndShowsTheSettingAgain) {
  MainsFails();
  Advance(20'000);
  Ups().SetMains(true);
  AdvanceUntil([] { return MainForm->LaACStatus->Caption() == "Normal"; }, 5000);
  EXPECT_FALSE(Counting());
  EXPECT_EQ(Clock(), "00 02 00");
  Advance(200'000);
  EXPECT_FALSE(SequenceStarted());
}

TEST_F(Shutdown, ALostLinkStopsTheCountdownKeepsTheTimeAndTheNextConnectionStartsAfresh) {
  MainsFails();
  Advance(40'000);
  Unplug();
  AdvanceUntil([] { return MainForm->LaUPSConnect->Caption() == "UPS Disconnected"; }, 30'000);
  EXPECT_FALSE(Counting());
  const std::string kept = Clock();
  EXPECT_LT(kept, "00 01 21");
  Advance(120'000);
  EXPECT_EQ(Clock(), kept);
  EXPECT_FALSE(SequenceStarted());
  Plug();
  Connect();
  AdvanceUntil([&] { return Counting(); }, 10'000);
  EXPECT_EQ(Clock(), "00 02 00");
}

TEST_F(Shutdown, SettingTheWallClockDuringACountdownNeitherShortensNorStretchesIt) {
  for (double jump : {+kHour, -kHour}) {
    SCOPED_TRACE(jump > 0 ? "forward" : "back");
    MainsFails();
    Advance(20'000);
    platform_.clock.Shift(jump);
    Advance(1000);
    EXPECT_EQ(Clock(), "00 01 39");  // 20.79 s in at the last tick
    EXPECT_TRUE(MainForm->TiUPFault->Enabled());
    if (jump > 0) {  // back on mains for the second round
      Ups().SetMains(true);
      AdvanceUntil([] { return MainForm->LaACStatus->Caption() == "Normal"; }, 5000);
      continue;
    }
    EXPECT_NEAR(21'000 + AdvanceUntil([&] { return SequenceStarted(); }, 200'000), 120'000, 340);
  }
}

TEST_F(Shutdown, AThreadBlockedForSecondsDoesNotStretchTheCountdown) {
  MainsFails();
  Advance(10'000);
  platform_.clock.Sleep(15'000);  // as the port scan's hand-over blocks, with no tick meanwhile
  Advance(330);
  EXPECT_EQ(Clock(), "00 01 34");
}

TEST_F(Shutdown, AFailedPowerOffIsShownAndLoggedAndNotPretended) {
  platform_.power.answer = {platform::ActionResult::Outcome::Failed,
                            "power-off failed: logind unreachable; systemctl poweroff could not be started"};
  MainsFails();
  AdvanceUntil([] { return MainForm->TiTerm->Enabled(); }, 600'000);
  Advance(3100);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("could not switch the computer off"), std::string::npos);
  EXPECT_NE(messages.messages[0].find("logind unreachable"), std::string::npos);
  EXPECT_TRUE(Contains(SentLog(), ">power-off failed: logind unreachable"));
  EXPECT_FALSE(Contains(SentLog(), "Power-off requested"));
  EXPECT_FALSE(MainForm->TiTerm->Enabled());
}

TEST_F(Shutdown, ADryRunSaysWhatWouldHaveBeenDone) {
  platform_.power.answer = {platform::ActionResult::Outcome::DryRun, "dry run: would power off: logind"};
  MainsFails();
  AdvanceUntil([] { return MainForm->TiTerm->Enabled(); }, 600'000);
  Advance(3100);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("would power off"), std::string::npos);
  EXPECT_TRUE(Contains(SentLog(), ">dry run: would power off: logind"));
  EXPECT_FALSE(MainForm->Visible());
}

TEST_F(Shutdown, OnTheLegacyPathTheHelperBesideTheMonitorIsStarted) {
  MainForm->WindowsKind = SystemKind::LegacyHelper;
  MainsFails();
  AdvanceUntil([] { return MainForm->TiTerm->Enabled(); }, 600'000);
  Advance(3100);
  ASSERT_EQ(platform_.processes.started.size(), 1u);
  EXPECT_EQ(platform_.processes.started[0].program, MainForm->StartFolder + "/haltwin");
  EXPECT_TRUE(platform_.processes.started[0].arguments.empty());
  EXPECT_EQ(platform_.power.powerOffs, 0);
}

TEST_F(Shutdown, AUpsDelayTheCommandCannotCarryIsClampedAndLogged) {
  struct Case {
    double asked, sent;
  } cases[] = {{-9, 0.2}, {0, 0.2}, {0.1, 0.2}, {0.5, 0.5}, {10, 10}, {99.5, 99}, {150, 99}, {NAN, 1}};
  for (const auto& c : cases) EXPECT_EQ(SystemShutdown::UpsShutdownDelay(c.asked), c.sent) << c.asked;
  MainForm->Settings.UPSShutdownGap = -9;
  MainsFails();
  AdvanceUntil([] { return MainForm->TiTerm->Enabled(); }, 600'000);
  Advance(1500);
  EXPECT_EQ(NewCommands(), std::vector<std::string>{"S.2\r"});
  EXPECT_TRUE(Contains(SentLog(), "UPS shutdown delay -9 min cannot be sent; 0.2 min sent instead"));
}
