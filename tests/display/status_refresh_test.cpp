/*
 * Runs the whole monitor against the simulated UPS and checks what the main window shows:
 * captions, visible bar segments, tray hint, and the alarm and countdown calls the fixture
 * records. Some tests change the simulated unit and wait in virtual time. Others freeze the
 * protocol and write the shared MegaDataForm record directly, then advance one 500 ms refresh tick
 * at a time. The rest test CapacityPercent on its own and time the refresh ticks against the
 * status answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "monitor/display/battery_capacity.h"
#include "monitor/settings/pages/settings_pages.h"
#include "tests/display/display_fixture.h"

namespace fs = std::filesystem;

namespace {

// The four captions come in the same order as IndicatorCodes: mode, status, battery, AC.
std::vector<std::string> Texts() {
  return {MainForm->LaUpsMode->Caption(), MainForm->LaUpsStatus->Caption(), MainForm->LaBatteryStatus->Caption(),
          MainForm->LaACStatus->Caption()};
}

// A segment counts as lit when it is visible on the form; pixels are not consulted.
int LitSegments(const std::array<framework::Shape*, 11>& bar) {
  int lit = 0;
  for (auto* s : bar) lit += s->Visible() ? 1 : 0;
  return lit;
}

int Count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

bool Recorded(const std::vector<std::string>& calls, const std::string& call) { return Count(calls, call) > 0; }

}  // namespace

using StatusRefresh = DisplayFixture;

// After 20 s with no cable the window is disconnected: the caption sits at left 56 rather than 64,
// and the link animation is off. The window keeps its neutral captions, placeholder texts and
// empty capacity bar, and it records no calls and no messages.
TEST_F(StatusRefresh, WithNoUpsTheWindowShowsDisconnectedAndStaysCalm) {
  Unplug();
  Advance(20000);
  EXPECT_EQ(MainForm->LaUPSConnect->Caption(), "UPS Disconnected");
  EXPECT_EQ(MainForm->LaUPSConnect->Left(), 56);
  EXPECT_TRUE(MainForm->Image5->Visible());
  EXPECT_FALSE(MainForm->TiLinkAnim->Enabled());
  EXPECT_EQ(Texts(), (std::vector<std::string>(4, "Normal")));
  EXPECT_TRUE(recorded.calls.empty());
  EXPECT_EQ(MainForm->LaManufa->Caption(), "_______________");
  EXPECT_EQ(MainForm->LaRBattV->Caption(), "__._");
  EXPECT_EQ(MainForm->Label4->Caption(), "0");
  EXPECT_EQ(LitSegments(MainForm->SHBC), 0);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StatusRefresh, AConnectionFillsTheWindow) {
  Connect();
  Settle();
  EXPECT_EQ(MainForm->LaUPSConnect->Left(), 64);
  EXPECT_FALSE(MainForm->Image5->Visible());
  EXPECT_TRUE(MainForm->TiLinkAnim->Enabled());
  EXPECT_EQ(MainForm->Settings.ComPort, 1);  // where the scan found it
  EXPECT_TRUE(IsChosen(MainForm->ShSCom1));  // settings page 1 marks the port found
  EXPECT_EQ(MainForm->LaManufa->Caption(), "Mainsguard");
  EXPECT_EQ(MainForm->LaMode->Caption(), "SIM-600S");
  EXPECT_EQ(MainForm->LaVersion->Caption(), "2.10");
  EXPECT_EQ(MainForm->LaUPSType->Caption(), "Standby");
  EXPECT_EQ(MainForm->LaRVolt->Caption(), "230");
  EXPECT_EQ(MainForm->LaRCurr->Caption(), "3");
  EXPECT_EQ(MainForm->LaRBattV->Caption(), "12");
  EXPECT_EQ(MainForm->LaRFreq->Caption(), "50");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Normal", "Normal", "Normal", "Normal"}));
  EXPECT_EQ(MainForm->Label4->Caption(), "100");
  EXPECT_EQ(LitSegments(MainForm->SHBC), 11);
  // The load bar follows the filtered 44, lighting 44/10 + 1 = 5 segments.
  EXPECT_EQ(MainForm->Label5->Caption(), "44");  // the load filter settles one below a steady 45
  EXPECT_EQ(LitSegments(MainForm->SHUOL), 5);
  EXPECT_EQ(MainForm->TrayIcon1->Hint(), "Load Capacity 44%");
  // The first connected tick stops any battery test on the UPS.
  EXPECT_EQ(Commands().front(), "CT\r");
}

TEST_F(StatusRefresh, ModeFollowsTypeAndVoltageCorrection) {
  struct Case {
    sim::UpsType type;
    double input;
    const char* mode;
  };
  const Case cases[] = {{sim::UpsType::Standby, 230, "Normal"}, {sim::UpsType::Standby, 200, "Boost"},
                        {sim::UpsType::Standby, 245, "Buck"},   {sim::UpsType::Standby, 230, "Normal"},
                        {sim::UpsType::OnLine, 230, "Bypass"},  {sim::UpsType::OnLine, 245, "Buck"},
                        {sim::UpsType::OnLine, 200, "Boost"}};
  sim::UpsConfig config = StandardUps();
  Connect();
  for (const auto& c : cases) {
    // Only the first on-line row changes the unit. The monitor then needs the 20 s to lose the old
    // link and find the new unit.
    if (c.type != config.type) {
      // Another UPS: the link is lost and the new one found.
      config.type = c.type;
      ReplaceUps(config);
      Advance(20000);
    }
    Ups().SetInputVoltage(c.input);
    Advance(3000);
    EXPECT_EQ(MainForm->LaUpsMode->Caption(), c.mode) << c.input;
  }
  // Voltage correction alone never counts as a mains failure.
  EXPECT_FALSE(Recorded(recorded.calls, "RaisePowerAlarm 1"));
}

TEST_F(StatusRefresh, MainsFailureDuringATestRaisesTheAlarmAndStartsTheCountdown) {
  Connect();
  Settle();
  MainForm->Settings.SaveAuto = true;
  recorded.calls.clear();
  MegaDataForm->TestTenSeconds();
  Advance(3000);
  EXPECT_EQ(MainForm->LaUpsStatus->Caption(), "Testing");
  EXPECT_EQ(MainForm->LaUpsMode->Caption(), "Battery");
  Ups().SetMains(false);
  Advance(2000);
  EXPECT_EQ(MainForm->LaUpsStatus->Caption(), "Testing");
  EXPECT_EQ(MainForm->LaUpsMode->Caption(), "Battery");
  EXPECT_EQ(MainForm->LaACStatus->Caption(), "Abnormal");
  // A mains failure first raises alarm kind 1, then starts the utility-fault countdown and its
  // timer.
  EXPECT_EQ(recorded.calls,
            (std::vector<std::string>{"RaisePowerAlarm 1", "StartUtilityFaultCountdown", "TiUPFaultTimer"}));
  EXPECT_TRUE(MainForm->ShUPSTA->Enabled());  // battery mode offers the beeper

  // Power back: kind 3, the countdown display shows the configured time again.
  MainForm->LaBTimeSec->SetCaption("42");
  Ups().SetMains(true);
  Advance(15000);
  EXPECT_EQ(MainForm->LaACStatus->Caption(), "Normal");
  EXPECT_TRUE(Recorded(recorded.calls, "RaisePowerAlarm 3"));
  EXPECT_EQ(MainForm->LaBTimeSec->Caption(), "00");
}

TEST_F(StatusRefresh, BatteryLowAndFaultEventsAndTheirOrder) {
  Connect();
  Settle();
  MainForm->Settings.SaveAuto = true;
  FreezeProtocol();
  auto& r = *MegaDataForm;
  // Mains fails and the battery goes low in the same tick: kind 2 twice.
  recorded.calls.clear();
  r.UtilityFail = 1;
  r.BatteryLow = 1;
  Tick();
  // One tick with both conditions raises kind 1, then kind 2 twice, each followed by a battery-low
  // countdown start.
  EXPECT_EQ(recorded.calls,
            (std::vector<std::string>{"RaisePowerAlarm 1", "RaisePowerAlarm 2", "StartUtilityFaultCountdown",
                                      "TiUPFaultTimer", "StartBatteryLowCountdown", "RaisePowerAlarm 2",
                                      "StartBatteryLowCountdown"}));
  EXPECT_EQ(MainForm->LaBatteryStatus->Caption(), "Empty");
  // The battery recovers; then the UPS reports a fault.
  recorded.calls.clear();
  r.BatteryLow = 0;
  Tick();
  r.UpsFault = 1;
  Tick();
  // The battery's recovery raises kind 4 on the first tick and the fault raises kind 5 on the
  // next.
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"RaisePowerAlarm 4", "RaisePowerAlarm 5"}));
  EXPECT_EQ(MainForm->LaUpsStatus->Caption(), "Fault");
  r.ShutdownActive = 1;
  Tick();
  EXPECT_EQ(MainForm->LaUpsStatus->Caption(), "Shutdown");
  // A lost link stops both countdowns; the condition is reported anew on return.
  MainForm->TiUPFault->SetEnabled(true);
  MainForm->TiBatteryLow->SetEnabled(true);
  recorded.calls.clear();
  r.UpsConnected = 0;
  Tick();
  EXPECT_FALSE(MainForm->TiUPFault->Enabled() || MainForm->TiBatteryLow->Enabled());
  EXPECT_EQ(MainForm->LaUpsStatus->Caption(), "Shutdown");  // pictures stay until the next connection
  r.UpsConnected = 1;
  Tick();
  // UtilityFail is still set, so the reconnected tick reports it once more, with one alarm and one
  // countdown start.
  EXPECT_EQ(Count(recorded.calls, "RaisePowerAlarm 1"), 1);
  EXPECT_EQ(Count(recorded.calls, "StartUtilityFaultCountdown"), 1);
}

TEST_F(StatusRefresh, CapacityIsHeldAfterSwitchingIntoAndOutOfBatteryMode) {
  Connect();
  Settle();
  FreezeProtocol();
  auto& r = *MegaDataForm;
  r.BatteryVoltage = 13.6;
  Tick();
  ASSERT_EQ(MainForm->Label4->Caption(), "100");

  r.UtilityFail = 1;
  // (11.0 − 10.0) / 3.6 is 27.8 %, which rounds to 28.
  r.BatteryVoltage = 11.0;  // 28 %
  std::vector<std::string> shown, hints;
  for (int i = 0; i < 5; ++i) {
    Tick();
    shown.push_back(MainForm->Label4->Caption());
    hints.push_back(MainForm->TrayIcon1->Hint());
  }
  // The three held ticks keep 100, while the hint switches to the battery capacity at once. 28 %
  // lights 3 segments.
  EXPECT_EQ(shown, (std::vector<std::string>{"100", "100", "100", "28", "28"}));
  EXPECT_EQ(hints, (std::vector<std::string>(5, "Battery Capacity 28%")));
  EXPECT_EQ(LitSegments(MainForm->SHBC), 3);

  r.UtilityFail = 0;
  r.BatteryVoltage = 11.8;  // 50 %
  shown.clear();
  for (int i = 0; i < 7; ++i) {
    Tick();
    shown.push_back(MainForm->Label4->Caption());
  }
  // The hold out of battery mode is five ticks; after it the hint reports the filtered load again.
  EXPECT_EQ(shown, (std::vector<std::string>{"28", "28", "28", "28", "28", "50", "50"}));
  EXPECT_EQ(MainForm->TrayIcon1->Hint(), "Load Capacity 44%");
}

TEST_F(StatusRefresh, WithoutRatingsCapacityIsNaAndTheBarsFollowTheLoad) {
  Connect();
  Settle();
  FreezeProtocol();
  MainForm->TrayIcon1->SetHint("as before");
  MegaDataForm->BatteryFullVoltage = 0.0;  // no ratings answer yet
  Tick();
  // Without ratings the battery bar keeps one segment and the tray hint is left untouched.
  EXPECT_EQ(MainForm->Label4->Caption(), "NA");
  EXPECT_EQ(LitSegments(MainForm->SHBC), 1);
  EXPECT_EQ(MainForm->TrayIcon1->Hint(), "as before");

  struct LoadCase {
    double load;
    const char* text;
    int segments;
  };
  // Segments are load/10 + 1, capped at 11: 9 gives 1, 10 gives 2, 99 gives 10. The text still
  // shows 130 when the bar is full.
  const LoadCase loads[] = {{0, "0", 1},    {9, "9", 1},      {10, "10", 2},
                            {99, "99", 10}, {100, "100", 11}, {130, "130", 11}};
  for (const auto& c : loads) {
    MegaDataForm->LoadPercent = c.load;
    Tick();
    EXPECT_EQ(MainForm->Label5->Caption(), c.text);
    EXPECT_EQ(LitSegments(MainForm->SHUOL), c.segments) << c.load;
  }
}

// A unit found by its status answer alone, without identity, rated current
// or load: the window says "NA" for each rather than showing blanks or 0.
TEST_F(StatusRefresh, WhatTheUnitDoesNotTellIsShownAsNotAvailable) {
  Connect();
  Settle();
  FreezeProtocol();
  MegaDataForm->Manufacturer = MegaDataForm->ModelName = MegaDataForm->Version = "";
  MegaDataForm->RatedCurrent = kNotAvailable;
  MegaDataForm->LoadPercent = kNotAvailable;
  Tick();
  for (auto* label : {MainForm->LaManufa, MainForm->LaMode, MainForm->LaVersion, MainForm->LaRCurr, MainForm->Label5})
    EXPECT_EQ(label->Caption(), "NA");
  // A load that is not available still leaves one segment, the same as a load of 0.
  EXPECT_EQ(LitSegments(MainForm->SHUOL), 1);
  EXPECT_EQ(MainForm->LaRVolt->Caption(), "230") << "what the unit tells is shown";
}

TEST(BatteryCapacity, TheLineFromEmptyToFull) {
  struct Case {
    double volts, empty, full;
    int percent;
  };
  // The percent is the place on the line from empty to full, rounded and kept within 0 to 100. For
  // example, 23.6 V on 20.0 V to 27.2 V is 3.6 / 7.2, which is 50 %. Below empty gives 0, and
  // above full gives 100.
  const Case cases[] = {
      {13.6, 10.0, 13.6, 100},
      {11.8, 10.0, 13.6, 50},
      {11.0, 10.0, 13.6, 28},
      {23.6, 20.0, 27.2, 50},
      {2.05, kOnLineCellEmpty, kOnLineCellFull, 64},
      {9.0, 10.0, 13.6, 0},
      {14.5, 10.0, 13.6, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(CapacityPercent(c.volts, c.empty, c.full), c.percent) << c.volts;
}

TEST_F(StatusRefresh, OnLineUpsUsesCellVoltagesAndCountsAsDischarging) {
  sim::UpsConfig config = StandardUps();
  config.type = sim::UpsType::OnLine;
  ReplaceUps(config);
  Ups().SetCharge((2.05 * 6 - 12.2) / 1.4);  // 2.05 V a cell on mains
  Connect();
  Settle();
  // An on-line unit on mains is in Bypass, and Bypass hints the battery capacity rather than the
  // load.
  EXPECT_EQ(MainForm->LaUpsMode->Caption(), "Bypass");
  EXPECT_EQ(MainForm->Label4->Caption(), "64");
  EXPECT_EQ(MainForm->TrayIcon1->Hint(), "Battery Capacity 64%");
}

TEST_F(StatusRefresh, AMissingPictureIsReportedEachTickAndTheChangeRetried) {
  Connect();
  Settle();
  fs::rename(Picture("14.bmp"), Picture("14.bmp.away"));
  Ups().SetMains(false);
  // Six ticks pass with the picture missing. Each of them fails to load it, so the AC state and
  // caption stay Normal and the alarm is not raised.
  Advance(3000);
  EXPECT_EQ(MainForm->Refresh->Codes.AcStatusState, AcState::Normal);
  EXPECT_EQ(MainForm->LaACStatus->Caption(), "Normal");
  EXPECT_FALSE(Recorded(recorded.calls, "RaisePowerAlarm 1"));
  ASSERT_GE(messages.messages.size(), 4u);  // one per tick since the change
  for (const auto& m : messages.messages) EXPECT_EQ(m, "Cannot open picture \"14.bmp\": the file does not exist");
  const auto before = messages.messages.size();
  Tick();
  EXPECT_EQ(messages.messages.size(), before + 1);  // exactly once per tick

  fs::rename(Picture("14.bmp.away"), Picture("14.bmp"));
  const auto shown = messages.messages.size();
  Tick();
  // Once the picture loads, the delayed change goes through on that tick: Abnormal, with a single
  // kind 1 alarm.
  EXPECT_EQ(messages.messages.size(), shown);
  EXPECT_EQ(MainForm->LaACStatus->Caption(), "Abnormal");
  EXPECT_EQ(Count(recorded.calls, "RaisePowerAlarm 1"), 1);
}

// The refresh tick follows the status answers: once it has found an answer's
// place in the second each answer is followed at once by a tick, also when the
// unit answers later or sooner than before; ticks never crowd and stay two a
// second.
TEST_F(StatusRefresh, TheRefreshTickFollowsTheStatusAnswers) {
  Connect();
  Settle(3);
  struct Event {
    std::int64_t at;
    bool tick;  // else a status answer
  };
  std::vector<Event> events;
  // SetOnTimer replaces the handler, so the wrapper has to call TiGuageTimer itself for the window
  // to keep refreshing.
  MainForm->TiGuage->SetOnTimer([&] {
    events.push_back({platform_.scheduler.NowMs(), true});
    MainForm->TiGuageTimer();
  });
  auto& taken = MegaDataForm->OnStatusTaken;
  // The previous status handler is captured by value and still called, so the protocol's own
  // reaction runs after the event is logged.
  taken = [&, next = taken] {
    events.push_back({platform_.scheduler.NowMs(), false});
    next();
  };
  const std::int64_t start = platform_.scheduler.NowMs();
  std::vector<std::int64_t> changes;  // when the unit's answer time changed
  for (int delay : {50, 380, 120, 50}) {
    changes.push_back(platform_.scheduler.NowMs());
    Ups().SetAnswerDelay(delay);
    Advance(15000);
  }
  std::vector<std::int64_t> ticks;
  int answers = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].tick) {
      ticks.push_back(events[i].at);
      continue;
    }
    ++answers;
    // Searching from the answer itself finds the first tick after it. An answer with no later
    // tick, at the end of the run, is skipped.
    auto seen = std::find_if(events.begin() + i, events.end(), [](const Event& e) { return e.tick; });
    if (seen == events.end()) continue;
    const std::int64_t answer = events[i].at;
    // For 2.5 s after each delay change, a tick may lag its answer by up to the shortest gap; at
    // all other times it must come in the same millisecond.
    const bool settling = std::any_of(changes.begin(), changes.end(),
                                      [&](std::int64_t at) { return answer >= at && answer < at + 2500; });
    EXPECT_LE(seen->at - answer, settling ? StatusRefreshCycle::kShortestTickGapMs : 0) << "answer at " << answer;
  }
  EXPECT_GE(answers, 55);
  for (std::size_t i = 1; i < ticks.size(); ++i)
    EXPECT_GE(ticks[i] - ticks[i - 1], StatusRefreshCycle::kShortestTickGapMs) << "tick at " << ticks[i];
  const auto seconds = (platform_.scheduler.NowMs() - start) / 1000;
  // Four 15 s runs give 60 s, so between 119 and 124 ticks: at most one extra tick per delay
  // change.
  EXPECT_GE(static_cast<std::int64_t>(ticks.size()), 2 * seconds - 1);
  EXPECT_LE(static_cast<std::int64_t>(ticks.size()), 2 * seconds + static_cast<std::int64_t>(changes.size()));
}
