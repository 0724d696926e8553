// The two line ends of the simulator: bytes on a serial line with their
// timing and faults, and HID reports.
#include <gtest/gtest.h>

#include <string>

#include "sim/hid_device.h"
#include "sim/serial_line.h"
#include "sim/ups.h"

namespace {

using sim::Fault;
using sim::HidDevice;
using sim::SerialLine;
using sim::Ups;

// 50 ms answer delay, then 10 bits a byte at 2400 baud.
constexpr std::int64_t kStatusDue = 50 + (47 * 10 * 1000 + 2399) / 2400;  // 246

TEST(SerialLine, AnswersWhenTheLineHasCarriedTheBytes) {
  Ups ups;
  SerialLine line(ups);
  EXPECT_FALSE(line.NextDueMs());
  line.HostWrote("Q1\r", 1000);
  ASSERT_EQ(line.NextDueMs(), 1000 + kStatusDue);
  EXPECT_EQ(line.TakeDue(1000 + kStatusDue - 1), "");
  const std::string answer = line.TakeDue(1000 + kStatusDue);
  EXPECT_EQ(answer, ups.StatusLine());
  EXPECT_FALSE(line.NextDueMs());

  // A longer answer delay moves it all.
  ups.SetAnswerDelay(400);
  line.HostWrote("I\r", 2000);
  EXPECT_EQ(line.NextDueMs(), 2000 + 400 + 163);
}

TEST(SerialLine, CutsRequestsAtCarriageReturnsWhateverTheWrites) {
  Ups ups;
  SerialLine line(ups, {.baud = 0});
  // Split over writes, several in one write, line feeds ignored.
  line.HostWrote("Q", 0);
  line.HostWrote("1", 10);
  EXPECT_FALSE(line.NextDueMs());
  line.HostWrote("\r\nI\rF\r", 20);
  const auto bursts = line.TakeDueBursts(1000);
  ASSERT_EQ(bursts.size(), 3u);
  EXPECT_EQ(bursts[0], ups.StatusLine());
  EXPECT_EQ(bursts[1], ups.IdentityLine());
  EXPECT_EQ(bursts[2], ups.RatingsLine());
  // Commands and unknown requests put nothing on the line.
  line.HostWrote("Q\rT\rCT\rXYZ\r", 2000);
  EXPECT_FALSE(line.NextDueMs());
}

TEST(SerialLine, AnswersFollowOneAnotherOnTheLine) {
  Ups ups;
  SerialLine line(ups);
  line.HostWrote("Q1\rQ1\r", 0);
  EXPECT_EQ(line.TakeDueBursts(kStatusDue).size(), 1u);
  // The second cannot start before the first has gone out.
  EXPECT_EQ(line.NextDueMs(), kStatusDue + (kStatusDue - 50));
}

TEST(SerialLine, StaysBoundedWhateverTheHostSends) {
  Ups ups;
  SerialLine line(ups, {.baud = 0});
  // A long run without a carriage return is dropped up to the next one ...
  line.HostWrote(std::string(100000, 'Q'), 0);
  line.HostWrote("1\rI\r", 0);
  EXPECT_EQ(line.TakeDue(1000), ups.IdentityLine());
  // ... and a flood of requests gets only as many answers as can queue up.
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "Q1\r";
  line.HostWrote(flood, 2000);
  EXPECT_EQ(line.TakeDueBursts(3000).size(), sim::SerialLineOptions{}.maxPendingAnswers);
}

TEST(SerialLine, InjectedFaultsShapeTheNextAnswers) {
  struct Case {
    Fault fault;
    std::size_t bursts, bytes;
    int carriageReturns;
  };
  for (const Case c : {Case{Fault::Short, 1, 46, 1}, Case{Fault::Long, 1, 48, 1}, Case{Fault::Nul, 1, 47, 1},
                       Case{Fault::Split, 3, 47, 1}, Case{Fault::Multi, 1, 94, 2}, Case{Fault::NoCr, 1, 46, 0},
                       Case{Fault::Silence, 0, 0, 0}}) {
    SCOPED_TRACE(sim::FaultName(c.fault));
    Ups ups;
    SerialLine line(ups);
    ups.faults().Inject(c.fault);
    line.HostWrote("Q1\r", 0);
    const auto bursts = line.TakeDueBursts(10000);
    std::string all;
    for (const auto& b : bursts) all += b;
    EXPECT_EQ(bursts.size(), c.bursts);
    EXPECT_EQ(all.size(), c.bytes);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\r'), c.carriageReturns);
    if (c.fault == Fault::Nul) {
      EXPECT_NE(all.find('\0'), std::string::npos);
      EXPECT_NE(all.find('\xC8'), std::string::npos);
    }
    if (c.fault == Fault::Split) {
      EXPECT_EQ(all, ups.StatusLine());
    }
    // Used up: the next answer is sound.
    line.HostWrote("Q1\r", 20000);
    EXPECT_EQ(line.TakeDue(30000), ups.StatusLine());
  }
}

TEST(SerialLine, SplitBurstsArriveApartAndCountedFaultsLast) {
  Ups ups;
  SerialLine line(ups);
  ups.faults().Inject(Fault::Split);
  line.HostWrote("I\r", 0);
  const std::int64_t first = *line.NextDueMs();
  EXPECT_EQ(line.TakeDueBursts(first).size(), 1u);
  EXPECT_GE(*line.NextDueMs() - first, 60);
  EXPECT_EQ(line.TakeDueBursts(5000).size(), 2u);

  ups.faults().Inject(Fault::Silence, 2);
  for (std::int64_t t : {10000, 20000}) {
    line.HostWrote("Q1\r", t);
    EXPECT_EQ(line.TakeDue(t + 1000), "");
  }
  line.HostWrote("Q1\r", 30000);
  EXPECT_EQ(line.TakeDue(31000), ups.StatusLine());
}

TEST(SerialLine, APulledCableCarriesNothing) {
  Ups ups;
  SerialLine line(ups);
  line.HostWrote("Q1\rQ", 0);
  line.SetCablePlugged(false);
  EXPECT_FALSE(line.NextDueMs());  // what was on its way is lost
  line.HostWrote("1\rI\r", 100);
  EXPECT_EQ(line.TakeDue(5000), "");
  line.SetCablePlugged(true);
  line.HostWrote("1\rI\r", 6000);  // the half request before the pull is gone too
  EXPECT_EQ(line.TakeDue(7000), ups.IdentityLine());
}

TEST(HidDevice, ReadsRequestsOutOfOutputReportsAndAnswersInInputReports) {
  using namespace std::string_literals;
  EXPECT_EQ(HidDevice::RequestOf("\0Q1\r\r\0\0\0\0"s), "Q1");
  EXPECT_EQ(HidDevice::RequestOf("\0I\r\0\0\0\0\0\0"s), "I");
  EXPECT_FALSE(HidDevice::RequestOf("\0Q1\0\0\0\0\0\0"s));

  Ups ups;
  HidDevice hid(ups);
  hid.HostWroteReport("\0Q1\r\r\0\0\0\0"s, 1000);
  EXPECT_EQ(hid.NextDueMs(), 1050);
  EXPECT_FALSE(hid.TakeDueReport(1049));
  const auto report = hid.TakeDueReport(1050);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->size(), 64u);
  EXPECT_EQ((*report)[0], '\0');
  EXPECT_EQ(report->substr(1, 47), ups.StatusLine());
  EXPECT_EQ(report->substr(48), std::string(16, '\0'));

  // Commands get no report; a split answer comes as several reports.
  hid.HostWroteReport("\0Q\r\r\0\0\0\0\0"s, 2000);
  EXPECT_FALSE(hid.NextDueMs());
  ups.faults().Inject(Fault::Split);
  hid.HostWroteReport("\0I\r\r\0\0\0\0\0"s, 3000);
  int reports = 0;
  while (hid.TakeDueReport(5000)) ++reports;
  EXPECT_EQ(reports, 3);

  // Unplugged, it takes nothing.
  hid.SetCablePlugged(false);
  hid.HostWroteReport("\0Q1\r\r\0\0\0\0"s, 6000);
  EXPECT_FALSE(hid.NextDueMs());
}

}  // namespace

namespace {

// Each quirk of real units, as the host receives it on the line.
TEST(SerialLine, QuirksAndServedAnswersPlayRealUnits) {
  struct Case {
    const char* quirk;
    const char* request;
    std::string expected;  // empty: compare with a predicate below
  };
  Ups plain;
  const std::string status = plain.StatusLine();
  const Case cases[] = {
      {"identity-34", "I\r", "#Mainsguard      SIM-600S   2.10 \r"},
      {"identity-nak", "I\r", "(NAK\r"},
      {"identity-silent", "I\r", ""},
      {"ratings-nocr", "F\r", "#230.0 003 12.00 50.0"},
      {"no-temperature", "Q1\r", status.substr(0, 33) + "--.-" + status.substr(37)},
      {"short-status", "Q1\r", "(" + status.substr(2)},
      {"echo", "Q1\r", "Q1\r" + status},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quirk);
    Ups ups;
    ups.SetQuirk(*sim::QuirkFromName(c.quirk), true);
    SerialLine line(ups);
    line.HostWrote(c.request, 0);
    EXPECT_EQ(line.TakeDue(5000), c.expected);
  }
  EXPECT_EQ(std::string("#Mainsguard      SIM-600S   2.10 \r").size(), 34u);

  // An on-line unit that reports its whole pack.
  sim::UpsConfig online;
  online.type = sim::UpsType::OnLine;
  online.batteryVolts = 48;
  Ups pack(online);
  pack.SetQuirk(sim::Quirk::PackVoltage, true);
  EXPECT_EQ(pack.StatusLine().substr(28, 4), "54.4");

  // A served answer replaces the model's until it is taken back.
  Ups served;
  served.SetAnswer("Q1", sim::Unescape(R"((244.3 000.0 244.3 000 50.1 13.7 --.- 10001001\r)"));
  SerialLine line(served);
  line.HostWrote("Q1\r", 0);
  EXPECT_EQ(line.TakeDue(5000), "(244.3 000.0 244.3 000 50.1 13.7 --.- 10001001\r");
  served.SetAnswer("Q1", std::nullopt);
  line.HostWrote("Q1\r", 6000);
  EXPECT_EQ(line.TakeDue(11000), "") << "silent";
  served.ClearAnswer("Q1");
  line.HostWrote("Q1\r", 12000);
  EXPECT_EQ(line.TakeDue(17000), served.StatusLine());
  EXPECT_EQ(sim::Unescape(R"(a\x41\\\r)"), "aA\\\r");
}

}  // namespace
