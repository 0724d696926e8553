/*
 * Tests Timer against the TestPlatform's virtual clock, where Advance moves time and runs the
 * ticks that fall due, so each tick's time can be checked exactly. TimerLog stores each tick's
 * name with the scheduler's time. The tests cover restarts on enabling and on a new interval,
 * moved phases, one late tick after a blocked handler, firing order, errors in handlers, hand-over
 * from another thread, and a timer that only paints while its form is off the screen.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

#include "framework/exception.h"
#include "framework/form.h"
#include "framework/timer.h"
#include "tests/support/test_platform.h"

using framework::Timer;
using testing_support::MessageRecorder;
using testing_support::TestPlatform;

namespace {

// record returns a handler that stores the name with the scheduler's time at the moment the tick
// runs; the log holds a reference to the platform, so it must not outlive it.
struct TimerLog {
  explicit TimerLog(TestPlatform& platform) : p(platform) {}
  TestPlatform& p;
  std::vector<std::pair<std::string, std::int64_t>> ticks;
  std::function<void()> record(const std::string& name) {
    return [this, name] { ticks.emplace_back(name, p.scheduler.NowMs()); };
  }
};

}  // namespace

TEST(Timer, EnablingAgainKeepsThePhaseButANewIntervalRestartsIt) {
  TestPlatform p;
  TimerLog log{p};
  Timer t("t", 1000, true);
  t.SetOnTimer(log.record("t"));
  p.Advance(600);
  t.SetEnabled(true);  // already enabled: no restart
  p.Advance(500);
  ASSERT_EQ(log.ticks.size(), 1u);
  // 600 + 500 = 1100 passes the first due time of 1000, so the tick stays on the phase set at
  // construction.
  EXPECT_EQ(log.ticks[0].second, 1000);

  t.SetInterval(1000);  // unchanged: no restart
  p.Advance(200);       // 1300
  t.SetInterval(500);   // restart from now
  p.Advance(700);       // to 2000
  ASSERT_EQ(log.ticks.size(), 2u);
  // The restart at 1300 with 500 ms puts the tick at 1800 rather than at the old 2000.
  EXPECT_EQ(log.ticks[1].second, 1800);

  t.SetEnabled(false);
  p.Advance(5000);
  EXPECT_EQ(log.ticks.size(), 2u);
  t.SetEnabled(true);  // re-enabled: a full interval from now
  p.Advance(500);
  // Disabled at 2000 and advanced to 7000; enabling again arms at 7000 + 500 = 7500.
  EXPECT_EQ(log.ticks.back().second, 7500);
}

TEST(Timer, ANewPhaseMovesOnlyTheNextTickAndIsReported) {
  TestPlatform p;
  TimerLog log{p};
  Timer t("t", 500, false);
  t.SetOnTimer(log.record("t"));
  t.NextTickIn(10);  // not running: nothing to move
  p.Advance(100);
  EXPECT_TRUE(log.ticks.empty());

  t.SetEnabled(true);  // from 100: 600, 1100
  EXPECT_EQ(t.NextTickMs(), 600);
  p.Advance(1200);  // to 1300
  EXPECT_EQ(t.LastTickMs(), 1100);
  EXPECT_EQ(t.NextTickMs(), 1600);
  t.NextTickIn(30);  // sooner: 1330, then every 500 ms from there
  EXPECT_EQ(t.NextTickMs(), 1330);
  p.Advance(1100);  // to 2400
  t.NextTickIn(480);  // later: 2880 instead of 2830
  p.Advance(1000);    // to 3400
  std::vector<std::int64_t> at;
  for (auto& [name, ms] : log.ticks) at.push_back(ms);
  EXPECT_EQ(at, (std::vector<std::int64_t>{600, 1100, 1330, 1830, 2330, 2880, 3380}));
  // After the moved tick at 2880, the interval resumes from it: 3380, then 3880.
  EXPECT_EQ(t.NextTickMs(), 3880);
}

TEST(Timer, TicksDoNotPileUpWhileTheThreadIsBlocked) {
  TestPlatform p;
  TimerLog log{p};
  Timer t("t", 1000, true);
  bool blocked = false;
  t.SetOnTimer([&] {
    log.ticks.emplace_back("t", p.scheduler.NowMs());
    if (!blocked) {
      blocked = true;
      p.clock.Sleep(3500);  // the handler blocks the thread for 3.5 s
    }
  });
  p.Advance(6000);
  // One late tick at 4500 for the three that were missed, then on the old phase.
  std::vector<std::int64_t> at;
  for (auto& [name, ms] : log.ticks) at.push_back(ms);
  EXPECT_EQ(at, (std::vector<std::int64_t>{1000, 4500, 5000, 6000}));
}

// Only fast and slow tick: noHandler has no handler, and zero has an interval of 0.
TEST(Timer, RunsOnlyWithAHandlerAndAnIntervalAndFiresInDueOrder) {
  TestPlatform p;
  TimerLog log{p};
  Timer noHandler("a", 100, true);
  Timer zero("b", 0, true);
  zero.SetOnTimer(log.record("zero"));
  Timer slow("slow", 300, true);
  slow.SetOnTimer(log.record("slow"));
  Timer fast("fast", 100, true);
  fast.SetOnTimer(log.record("fast"));
  p.Advance(300);
  std::vector<std::string> names;
  for (auto& [name, ms] : log.ticks) names.push_back(name + "@" + std::to_string(ms));
  // Same due time: the timer armed first fires first.
  EXPECT_EQ(names, (std::vector<std::string>{"fast@100", "fast@200", "slow@300", "fast@300"}));
}

TEST(Timer, AnErrorInAHandlerIsShownAndTheTimerGoesOn) {
  TestPlatform p;
  MessageRecorder messages;
  int ticks = 0;
  Timer t("t", 500, true);
  t.SetOnTimer([&] {
    ++ticks;
    throw framework::Exception("Cannot open picture \"x.bmp\"");
  });
  p.Advance(1000);
  // Ticks at 500 and 1000 each throw; both messages are recorded, so the second tick still ran.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(messages.messages, (std::vector<std::string>(2, "Cannot open picture \"x.bmp\"")));
}

TEST(Timer, AHandlerMayStopItselfAndStartAnother) {
  TestPlatform p;
  TimerLog log{p};
  Timer second("second", 1000, false);
  second.SetOnTimer(log.record("second"));
  Timer first("first", 100, true);
  first.SetOnTimer([&] {
    log.ticks.emplace_back("first", p.scheduler.NowMs());
    first.SetEnabled(false);
    second.SetEnabled(true);
  });
  p.Advance(3000);
  ASSERT_EQ(log.ticks.size(), 3u);
  // The tick at 100 disables its own timer and enables second, which then ticks every 1000 ms from
  // 100: 1100 and 2100, with 3100 past the end.
  EXPECT_EQ(log.ticks[0], std::make_pair(std::string("first"), std::int64_t{100}));
  EXPECT_EQ(log.ticks[1], std::make_pair(std::string("second"), std::int64_t{1100}));
  EXPECT_EQ(log.ticks[2], std::make_pair(std::string("second"), std::int64_t{2100}));
}

TEST(VirtualScheduler, HandsOverFromAnotherThreadAndWaitsUntilItRan) {
  TestPlatform p;
  std::atomic<bool> busy{true};
  // The busy source reports true until the worker clears it, and Notify wakes the scheduler after
  // that; the function handed over must run on the test thread during Advance.
  int id = p.scheduler.AddBusySource([&] { return busy.load(); });
  std::thread::id ranOn;
  bool returnedAfterRun = false;
  std::thread worker([&] {
    p.scheduler.InvokeBlocking([&] { ranOn = std::this_thread::get_id(); });
    // True when ranOn differs from the worker's id, which holds only if the function ran on
    // another thread before InvokeBlocking returned.
    returnedAfterRun = ranOn == std::this_thread::get_id() ? false : true;
    busy = false;
    p.scheduler.Notify();
  });
  p.Advance(10);
  worker.join();
  p.scheduler.RemoveBusySource(id);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(returnedAfterRun);
}

// The link light's timer: nothing but pixels, so it must not wake the program
// for a window nobody can see, yet come back where it would have been.
TEST(Timer, APaintingTimerSleepsWhileItsFormIsOffTheScreenAndCatchesUpOnReturn) {
  TestPlatform p;
  framework::Form form("Form1");
  form.SetClientSize(100, 100);
  Timer t("t", 50, true);
  std::vector<std::pair<std::int64_t, std::int64_t>> ticks;  // when, ticks skipped
  t.SetOnTimer([&] { ticks.emplace_back(p.scheduler.NowMs(), t.Skipped()); });
  t.PaintsOnlyOn(form);
  // Three rounds of event processing let show, hide and state changes reach the form before
  // OnScreen is checked.
  auto process = [] { for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(); };

  form.Show();
  process();
  ASSERT_TRUE(form.OnScreen());
  p.Advance(100);
  // Ticks at 50 and 100.
  EXPECT_EQ(ticks.size(), 2u);

  struct Away {
    const char* how;
    std::function<void()> leave, back;
  };
  const Away ways[] = {
      {"hidden", [&] { form.Hide(); }, [&] { form.Show(); }},
      {"minimized", [&] { form.SetWindowState(framework::WindowState::Minimized); },
       [&] { form.SetWindowState(framework::WindowState::Normal); }},
  };
  for (const auto& way : ways) {
    ticks.clear();
    way.leave();
    process();
    EXPECT_FALSE(form.OnScreen()) << way.how;
    // At 50 ms a tick, 1030 ms away leaves 1030 / 50 = 20 ticks unfired.
    p.Advance(1030);
    EXPECT_TRUE(ticks.empty()) << way.how;
    EXPECT_TRUE(t.Enabled()) << way.how;
    way.back();
    process();
    const std::int64_t back = p.scheduler.NowMs();
    p.Advance(100);
    ASSERT_EQ(ticks.size(), 2u) << way.how;
    // The first tick back comes one full interval after the form returns.
    EXPECT_EQ(ticks[0].first, back + 50) << way.how;
    EXPECT_EQ(ticks[0].second, 1030 / 50) << way.how << ": the first tick back tells what it left out";
    EXPECT_EQ(ticks[1].second, 0) << way.how;
    EXPECT_EQ(t.Skipped(), 0) << way.how;
  }

  // Switched off while away: nothing to catch up on.
  ticks.clear();
  form.Hide();
  process();
  t.SetEnabled(false);
  p.Advance(500);
  form.Show();
  process();
  p.Advance(500);
  EXPECT_TRUE(ticks.empty());
}
