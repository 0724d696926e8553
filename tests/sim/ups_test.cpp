// The simulated UPS: what it answers in every state, how it reacts to each
// command, and how its battery drains and recovers over (virtual) time.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "sim/ups.h"

namespace {

using sim::Ups;
using sim::UpsConfig;
using sim::UpsType;

constexpr std::int64_t kSecond = 1000, kMinute = 60 * kSecond;

UpsConfig Config(UpsType type = UpsType::Standby, int volts = 12, double load = 30) {
  UpsConfig c;
  c.type = type;
  c.batteryVolts = volts;
  c.loadPercent = load;
  return c;
}

// The eight flag characters of a status line.
std::string Flags(const std::string& status) { return status.substr(38, 8); }
// The numbers of a status line, by position (0 input .. 6 temperature).
double Field(const std::string& status, int index) {
  static const int start[] = {1, 7, 13, 19, 23, 28, 33};
  return std::stod(status.substr(start[index], index == 3 ? 3 : index == 4 || index >= 5 ? 4 : 5));
}

std::optional<std::string> Ask(Ups& ups, const char* request, std::int64_t at) { return ups.Handle(request, at); }

TEST(UpsAnswers, HaveTheirLengthAndLayoutInEveryState) {
  // Every field keeps its width whatever the state, so the lengths never move.
  const std::regex status(
      R"(\(\d{3}\.\d \d{3}\.\d \d{3}\.\d \d{3} \d{2}\.\d (\d{2}\.\d|\d\.\d{2}) \d{2}\.\d [01]{8}\r)");
  const std::regex ratings(R"(#\d{3}\.\d \d{3} \d{2}\.\d{2} \d{2}\.\d\r)");

  struct State {
    const char* name;
    std::function<void(Ups&, std::int64_t&)> setUp;
    const char* flags;  // 'S' stands for the type flag
  };
  const State states[] = {
      {"mains", [](Ups&, std::int64_t&) {}, "0000S001"},
      {"battery", [](Ups& u, std::int64_t&) { u.SetMains(false); }, "1000S001"},
      {"test", [](Ups& u, std::int64_t& t) { u.Handle("T", t); }, "0000S101"},
      {"low", [](Ups& u, std::int64_t&) { u.SetMains(false), u.ForceBatteryLow(); }, "1100S001"},
      {"fault", [](Ups& u, std::int64_t&) { u.SetFault(true); }, "0001S001"},
      {"shutdown pending", [](Ups& u, std::int64_t& t) { u.Handle("S05", t); }, "0000S011"},
      {"output off", [](Ups& u, std::int64_t& t) { u.Handle("S.0", t), t += kSecond; }, "0000S011"},
      {"boost", [](Ups& u, std::int64_t&) { u.SetInputVoltage(200); }, "0010S001"},
      {"buck", [](Ups& u, std::int64_t&) { u.SetInputVoltage(245); }, "0010S001"},
      {"beeper off", [](Ups& u, std::int64_t& t) { u.Handle("Q", t); }, "0000S000"},
      {"full load", [](Ups& u, std::int64_t&) { u.SetLoad(100); }, "0000S001"},
  };
  for (UpsType type : {UpsType::Standby, UpsType::OnLine}) {
    for (int volts : {12, 24, 36, 48}) {
      for (const State& state : states) {
        SCOPED_TRACE(std::string(type == UpsType::Standby ? "standby " : "on-line ") + std::to_string(volts) + " V, " +
                     state.name);
        Ups ups(Config(type, volts));
        std::int64_t t = 0;
        state.setUp(ups, t);
        const auto identity = Ask(ups, "I", t), rated = Ask(ups, "F", t), st = Ask(ups, "Q1", t);
        ASSERT_TRUE(identity && rated && st);
        EXPECT_EQ(identity->size(), 39u);
        EXPECT_EQ(identity->back(), '\r');
        EXPECT_EQ(rated->size(), 22u);
        EXPECT_TRUE(std::regex_match(*rated, ratings)) << *rated;
        ASSERT_EQ(st->size(), 47u) << *st;
        EXPECT_TRUE(std::regex_match(*st, status)) << *st;
        std::string flags = state.flags;
        flags[4] = type == UpsType::Standby ? '1' : '0';
        EXPECT_EQ(Flags(*st), flags);
        EXPECT_EQ(std::stod(rated->substr(11, 5)), volts);
      }
    }
  }
}

TEST(UpsAnswers, BatteryFieldIsTheWholeBatteryOnStandbyAndPerCellOnLine) {
  // Full on mains: float voltage, what the monitor calls 100 %.
  Ups standby(Config(UpsType::Standby, 24));
  EXPECT_DOUBLE_EQ(Field(*Ask(standby, "Q1", 0), 5), 27.2);
  Ups online(Config(UpsType::OnLine, 48));
  EXPECT_DOUBLE_EQ(Field(*Ask(online, "Q1", 0), 5), 2.27);
  // On battery an on-line UPS still holds its output at the rated voltage.
  online.SetMains(false);
  const std::string st = *Ask(online, "Q1", 0);
  EXPECT_DOUBLE_EQ(Field(st, 0), 0.0);
  EXPECT_DOUBLE_EQ(Field(st, 2), 230.0);
  EXPECT_LT(Field(st, 5), 2.2);
}

TEST(UpsAnswers, BoostAndBuckFollowTheInputAgainstTheRatedVoltage) {
  struct Case {
    double input;
    bool flagged, onBattery;
  };
  for (const Case c : {Case{230, false, false}, Case{200, true, false}, Case{245, true, false}, Case{215, false, false},
                       Case{160, false, true}, Case{290, false, true}}) {
    SCOPED_TRACE(c.input);
    Ups ups;
    ups.SetInputVoltage(c.input);
    const std::string st = *Ask(ups, "Q1", 0);
    EXPECT_EQ(st[38] == '1', c.onBattery);
    EXPECT_EQ(st[40] == '1', c.flagged);
    EXPECT_DOUBLE_EQ(Field(st, 0), c.input);
    // The output stays near the rated voltage whatever the input does.
    EXPECT_NEAR(Field(st, 2), 230, 20);
  }
}

TEST(UpsCommands, BeeperToggleAndUnknownRequests) {
  Ups ups;
  EXPECT_EQ(Flags(*Ask(ups, "Q1", 0))[7], '1');
  EXPECT_FALSE(Ask(ups, "Q", 0));  // commands are not answered
  EXPECT_EQ(Flags(*Ask(ups, "Q1", 0))[7], '0');
  Ask(ups, "Q", 0);
  EXPECT_EQ(Flags(*Ask(ups, "Q1", 0))[7], '1');

  for (const char* unknown : {"X", "Q2", "T00", "T5", "S", "S.", "q1", ""})
    EXPECT_FALSE(Ask(ups, unknown, 0)) << unknown;
  ups.SetNakUnknown(true);
  EXPECT_EQ(Ask(ups, "X", 0), "(NAK\r");
  EXPECT_FALSE(Ask(ups, "CT", 0));  // a known command stays unanswered
}

TEST(UpsCommands, TestsRunForTheirTimeOnBatteryAndCancel) {
  struct Case {
    const char* request;
    std::int64_t stillRunning, over;
  };
  for (const Case c : {Case{"T", 9 * kSecond, 10 * kSecond}, Case{"T05", 5 * kMinute - 1, 5 * kMinute},
                       Case{"T99", 99 * kMinute - 1, 99 * kMinute}}) {
    SCOPED_TRACE(c.request);
    Ups ups(Config(UpsType::Standby, 12, 0));
    EXPECT_FALSE(Ask(ups, c.request, 0));
    std::string st = *Ask(ups, "Q1", c.stillRunning);
    EXPECT_EQ(Flags(st).substr(0, 6), "000011");
    EXPECT_LT(Field(st, 5), 13.0);  // the battery carries the load during the test
    EXPECT_LT(ups.Charge(), 1.0);
    EXPECT_EQ(Flags(*Ask(ups, "Q1", c.over))[5], '0');
  }
  Ups ups;
  Ask(ups, "T10", 0);
  Ask(ups, "CT", 30 * kSecond);
  EXPECT_EQ(Flags(*Ask(ups, "Q1", 30 * kSecond))[5], '0');
}

TEST(UpsCommands, TestUntilLowEndsAtTheLowMarkAndTestsAreRefusedFromBattery) {
  Ups ups(Config(UpsType::Standby, 12, 50));
  Ask(ups, "TL", 0);
  std::int64_t t = 0;
  while (Flags(*Ask(ups, "Q1", t))[5] == '1' && t < 60 * kMinute) t += kSecond;
  const std::string st = *Ask(ups, "Q1", t);
  EXPECT_EQ(Flags(st).substr(0, 2), "01") << st;  // low, but back on mains
  EXPECT_GT(t, 5 * kMinute);
  EXPECT_LT(t, 15 * kMinute);
  EXPECT_GT(ups.Charge(), 0.05);  // stopped well before empty

  // A UPS with a low battery, or already on battery, does not start a test.
  Ask(ups, "T", t);
  EXPECT_EQ(Flags(*Ask(ups, "Q1", t))[5], '0');
  Ups onBattery;
  onBattery.SetMains(false);
  Ask(onBattery, "T", 0);
  EXPECT_EQ(Flags(*Ask(onBattery, "Q1", 0))[5], '0');
  // A test already running goes on when the mains fails.
  Ups testing;
  Ask(testing, "T03", 0);
  testing.SetMains(false);
  EXPECT_EQ(Flags(*Ask(testing, "Q1", kMinute)).substr(0, 6), "100011");
}

TEST(UpsCommands, ShutdownSwitchesTheOutputOffAfterItsDelay) {
  struct Case {
    const char* request;
    std::int64_t delay;
  };
  for (const Case c :
       {Case{"S.5", 30 * kSecond}, Case{"S.2", 12 * kSecond}, Case{"S03", 3 * kMinute}, Case{"S10", 10 * kMinute}}) {
    SCOPED_TRACE(c.request);
    Ups ups;
    Ask(ups, c.request, 0);
    std::string st = *Ask(ups, "Q1", c.delay - 1);
    EXPECT_EQ(Flags(st)[6], '1');
    EXPECT_DOUBLE_EQ(Field(st, 2), 230.0);
    st = *Ask(ups, "Q1", c.delay);
    EXPECT_EQ(Flags(st)[6], '1');
    EXPECT_DOUBLE_EQ(Field(st, 2), 0.0);
    EXPECT_DOUBLE_EQ(Field(st, 3), 0.0);
    // With the mains present the output comes back after the restore delay.
    st = *Ask(ups, "Q1", c.delay + Ups::kRestoreDelayMs);
    EXPECT_EQ(Flags(st)[6], '0');
    EXPECT_DOUBLE_EQ(Field(st, 2), 230.0);
  }
  // Cancelled before its time, nothing happens.
  Ups cancelled;
  Ask(cancelled, "S01", 0);
  Ask(cancelled, "C", 30 * kSecond);
  EXPECT_EQ(Flags(*Ask(cancelled, "Q1", 2 * kMinute))[6], '0');
  EXPECT_TRUE(cancelled.OutputOn());
}

TEST(UpsCommands, ShutdownOnBatterySilencesTheUpsUntilTheMainsReturns) {
  Ups ups;
  ups.SetMains(false);
  Ask(ups, "S.5", 0);
  EXPECT_FALSE(Ask(ups, "Q1", 30 * kSecond));  // switched off: nothing answers
  EXPECT_FALSE(Ask(ups, "I", 10 * kMinute));
  const double charge = ups.Charge();
  ups.SetMains(true);
  std::string st = *Ask(ups, "Q1", 10 * kMinute);
  EXPECT_EQ(Flags(st).substr(0, 7), "0000101");
  EXPECT_DOUBLE_EQ(Field(st, 2), 0.0);
  st = *Ask(ups, "Q1", 10 * kMinute + Ups::kRestoreDelayMs);
  EXPECT_EQ(Flags(st)[6], '0');
  EXPECT_DOUBLE_EQ(Field(st, 2), 230.0);
  EXPECT_GE(ups.Charge(), charge);
}

// Minutes on battery until the low flag and until the UPS gives up.
struct Runtime {
  double lowMinutes, emptyMinutes, voltsAtLow;
};
Runtime RunDown(double load, double speed = 1.0) {
  UpsConfig c = Config(UpsType::Standby, 12, load);
  c.speed = speed;
  Ups ups(c);
  ups.SetMains(false);
  Runtime r{-1, -1, 0};
  double lastVolts = 99;
  for (std::int64_t t = 0; t < 5 * 60 * kMinute; t += kSecond) {
    const auto st = Ask(ups, "Q1", t);
    if (!st) {
      r.emptyMinutes = t / double(kMinute);
      break;
    }
    const double volts = Field(*st, 5);
    EXPECT_LE(volts, lastVolts);  // never rises while discharging
    lastVolts = volts;
    if (r.lowMinutes < 0 && (*st)[39] == '1') r.lowMinutes = t / double(kMinute), r.voltsAtLow = volts;
  }
  return r;
}

TEST(UpsBattery, DrainsUnderLoadInRealisticMinutes) {
  const Runtime full = RunDown(100), half = RunDown(50), light = RunDown(20);
  EXPECT_NEAR(full.emptyMinutes, 5, 0.1);
  EXPECT_GT(half.emptyMinutes, 2 * full.emptyMinutes);  // lighter loads last longer than proportionally
  EXPECT_GT(light.emptyMinutes, 30);
  for (const Runtime& r : {full, half, light}) {
    EXPECT_NEAR(r.voltsAtLow, 10.8, 0.1);
    EXPECT_GT(r.emptyMinutes - r.lowMinutes, 0.5);  // the low flag comes with time to shut down
  }
  const Runtime fast = RunDown(100, 10);
  EXPECT_NEAR(fast.emptyMinutes, full.emptyMinutes / 10, 0.05);
}

TEST(UpsBattery, RechargesOnMainsAndTheLowFlagClearsOnTheWay) {
  Ups ups(Config(UpsType::Standby, 24, 100));
  ups.SetMains(false);
  std::int64_t t = 0;
  while (Ask(ups, "Q1", t)) t += kSecond;  // until it gives up
  EXPECT_DOUBLE_EQ(ups.Charge(), 0.0);
  ups.SetMains(true);
  std::string st = *Ask(ups, "Q1", t);
  EXPECT_EQ(Flags(st).substr(0, 2), "01");
  const std::int64_t back = t;
  while (Flags(*Ask(ups, "Q1", t))[1] == '1') t += kSecond;
  // Back 5 % above where the low mark was passed (17.6 % at full load), of a
  // four-hour charge.
  EXPECT_NEAR((t - back) / double(kMinute), 54.4, 1);
  st = *Ask(ups, "Q1", back + 4 * 60 * kMinute + kMinute);
  EXPECT_DOUBLE_EQ(Field(st, 5), 27.2);
  EXPECT_DOUBLE_EQ(ups.Charge(), 1.0);
}

TEST(UpsBattery, ForcedLowAndChargeSettings) {
  Ups ups(Config(UpsType::Standby, 12, 45));
  ups.SetMains(false);
  ups.ForceBatteryLow();
  std::string st = *Ask(ups, "Q1", 0);
  EXPECT_EQ(Flags(st).substr(0, 2), "11");
  EXPECT_NEAR(Field(st, 5), 10.75, 0.06);
  EXPECT_TRUE(Ask(ups, "Q1", kMinute));       // still some minutes left ...
  EXPECT_FALSE(Ask(ups, "Q1", 5 * kMinute));  // ... but not many
  ups.SetMains(true);
  ups.SetCharge(1.0);
  st = *Ask(ups, "Q1", 6 * kMinute);
  EXPECT_EQ(Flags(st).substr(0, 2), "00");
  EXPECT_DOUBLE_EQ(Field(st, 5), 13.6);
}

TEST(UpsEvents, TellWhatHappened) {
  Ups ups;
  ups.SetMains(false);
  ups.ForceBatteryLow();
  ups.SetMains(true);
  ups.SetFault(true);
  Ask(ups, "Q", 0);
  EXPECT_EQ(ups.TakeEvents(),
            (std::vector<std::string>{"mains failed", "battery low", "mains restored", "UPS fault", "beeper off"}));
  EXPECT_TRUE(ups.TakeEvents().empty());
}

}  // namespace
