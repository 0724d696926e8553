// Timers on the real scheduler, driven by the toolkit's event loop. Only the
// order and count of ticks are checked, never how long they took.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <thread>
#include <vector>

#include "framework/qt_scheduler.h"
#include "framework/timer.h"
#include "tests/support/test_platform.h"

using framework::Timer;

TEST(QtScheduler, TimersTickInTheEventLoopStopAndStartEachOtherAndNeverAfterDisabling) {
  testing_support::MessageRecorder messages;
  framework::QtScheduler scheduler;
  QEventLoop loop;
  std::vector<std::string> ticks;
  Timer a("a", 5, true, &scheduler), b("b", 5, false, &scheduler), end("end", 60, false, &scheduler);
  a.SetOnTimer([&] {
    ticks.push_back("a");
    if (ticks.size() == 3) {
      a.SetEnabled(false);  // from inside its own tick
      b.SetEnabled(true);
    }
  });
  b.SetOnTimer([&] {
    ticks.push_back("b");
    b.SetEnabled(false);
    b.SetInterval(7);  // a new interval while stopped does not start it
    end.SetEnabled(true);
  });
  end.SetOnTimer([&] {
    ticks.push_back("end");
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a broken timer must not hang the suite
  loop.exec();
  EXPECT_EQ(ticks, (std::vector<std::string>{"a", "a", "a", "b", "end"}));

  // An error in a tick is shown and the timer goes on.
  int errors = 0;
  a.SetOnTimer([&] {
    if (++errors == 2) loop.quit();
    throw std::runtime_error("tick failed");
  });
  a.SetEnabled(true);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(messages.messages, (std::vector<std::string>{"tick failed", "tick failed"}));
}

TEST(QtScheduler, AnotherThreadHandsOverAndWaitsUntilTheEventLoopRanIt) {
  framework::QtScheduler scheduler;
  QEventLoop loop;
  const auto ui = std::this_thread::get_id();
  std::thread::id ranOn;
  bool returnedAfterRun = false;
  std::thread worker([&] {
    bool ran = false;
    scheduler.InvokeBlocking([&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
    returnedAfterRun = ran;
    scheduler.Post([&] { loop.quit(); });
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  worker.join();
  EXPECT_EQ(ranOn, ui);
  EXPECT_TRUE(returnedAfterRun);
}

// A timer given a first tick of its own comes back to its interval after it:
// a 5-second timer whose next tick was brought forward ticks once, and then
// not again while a 50 ms timer ticks three times.
TEST(QtScheduler, AMovedTickIsFollowedByTheTimersOwnInterval) {
  framework::QtScheduler scheduler;
  QEventLoop loop;
  std::vector<std::string> ticks;
  Timer slow("slow", 5000, true, &scheduler), fast("fast", 50, false, &scheduler);
  slow.SetOnTimer([&] {
    ticks.push_back("slow");
    fast.SetEnabled(true);
  });
  fast.SetOnTimer([&] {
    ticks.push_back("fast");
    if (ticks.size() == 4) loop.quit();
  });
  slow.NextTickIn(5);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(ticks, (std::vector<std::string>{"slow", "fast", "fast", "fast"}));
}
