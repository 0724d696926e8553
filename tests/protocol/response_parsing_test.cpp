#include <cstdio>
#include <deque>
#include <map>

#include "tests/protocol/protocol_fixture.h"

using namespace protocol_test;

namespace {

std::string Summary(const TMegaDataForm& f) {
  char text[160];
  std::snprintf(text, sizeof text, "in=%g fault=%g out=%g freq=%g temp=%g flags=%d%d%d%d%d%d%d%d type=%s",
                f.InputVoltage, f.InputFaultVoltage, f.OutputVoltage, f.InputFrequency, f.Temperature, f.UtilityFail,
                f.BatteryLow, f.BoostBuckActive, f.UpsFault, f.StandbyType, f.TestInProgress, f.ShutdownActive,
                f.BeeperOn, f.UpsTypeText.c_str());
  return text;
}

using ParsingTest = ProtocolTest;

TEST_F(ParsingTest, IdentityFieldsAreCutCleanedAndTrimmed) {
  Start();
  struct Row {
    const char* what;
    std::string line;
    bool accepted;
    const char *manufacturer, *model, *version;
  } rows[] = {
      {"well formed", IdentityAnswer(), true, "MEGATEC", "UPS-1000", "V2.1"},
      {"38 characters", IdentityAnswer().substr(1), false, "OLD", "OLD", "OLD"},
      {"40 characters", "#" + IdentityAnswer(), false, "OLD", "OLD", "OLD"},
      {"code 200 at both ends of the model", Identity("MEGATEC", "\xC8UPS-1000\xC8", "V2.1"), true, "MEGATEC",
       "UPS-1000", "V2.1"},
      {"code 200 inside the model",
       Identity("MEGATEC",
                "UPS\xC8"
                "1000",
                "V2.1"),
       true, "MEGATEC", "UPS 1000", "V2.1"},
      {"NUL and 8-bit bytes", Identity(std::string("MEGA\0TEC\xFF", 9), "UPS-1000\x80", "V2.1\x7F"), true, "MEGA TEC",
       "UPS-1000", "V2.1\x7F"},
      {"all #", std::string(38, '#') + "\r", true, "###############", "##########", "##########"},
      {"(NAK", "(NAK\r", false, "OLD", "OLD", "OLD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    form->Manufacturer = form->ModelName = form->Version = "OLD";
    EXPECT_EQ(form->ParseIdentity(row.line), row.accepted);
    EXPECT_EQ(form->Manufacturer, row.manufacturer);
    EXPECT_EQ(form->ModelName, row.model);
    EXPECT_EQ(form->Version, row.version);
    ExpectConsistent(*form);
  }
}

TEST_F(ParsingTest, RatingsTokensSentinelsAndPartialUpdates) {
  Start();
  struct Row {
    const char* what;
    char separator;
    std::string line;
    bool accepted;
    double volts, current, battery, empty, full, frequency;
  };
  // Fields not reached keep the marker values 1, 2, 3, 4, 5, 6.
  const Row rows[] = {
      {"well formed", '.', "#230.0 004 12.00 50.0\r", true, 230, 4, 12, 10, 13.6, 50},
      {"well formed, 24 V", ',', "#120.0 010 24.00 60.0\r", true, 120, 10, 24, 20, 27.2, 60},
      {"battery 0.00", '.', "#230.0 004 00.00 50.0\r", true, 230, 4, 0, -2, -4, 50},
      {"battery 999", '.', "#230.0 004 999.0 50.0\r", true, 230, 4, 0, -2, -4, 50},
      {"battery 998.9", '.', "#230.0 004 998.9 50.0\r", true, 230, 4, 998.9, 998.9 * 5 / 6, 998.9 * 5 / 6 * 1.36, 50},
      {"battery -12, no point", '.', "#230.0 0004 -12 050.0\r", true, 230, 4, 0, -2, -4, 50},
      {"battery -12, separator ,", ',', "#230.0 0004 -12 050.0\r", true, 230, 4, 0, -2, -4, 50},
      {"battery -12.0", '.', "#230.0 004 -12.0 50.0\r", true, 230, 4, 0, -2, -4, 50},
      {"negative rated voltage", '.', "#-23.0 004 12.00 50.0\r", true, 0, 4, 12, 10, 13.6, 50},
      {"21 characters", '.', "#230.0 04 12.00 50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"23 characters", '.', "#230.0 0004 12.00 50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"no # at all", '.', "230.0 004 12.00 50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"blank for #: shifted, stops at the last token", '.', " 230.0 004 12.00 50.0\r", false, 0, 230, 4, 4.0 * 5 / 6,
       4.0 * 5 / 6 * 1.36, 6},
      {"--.- stops after the first number", '.', "#230.0 --.- 12.0 50.0\r", false, 230, 2, 3, 4, 5, 6},
      {"8-bit byte becomes a separating space", '.',
       "#230.0\xB0"
       "004 12.00 50.0\r",
       true, 230, 4, 12, 10, 13.6, 50},
      {"no space after the battery: empty token", '.', "#230.0 004 12.00_50.0\r", false, 230, 4, 0, -2, -4, 6},
      {"(NAK", '.', "(NAK\r", false, 1, 2, 3, 4, 5, 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform.locale.separator = row.separator;
    form->RatedVoltage = 1, form->RatedCurrent = 2, form->RatedBatteryVoltage = 3;
    form->BatteryEmptyVoltage = 4, form->BatteryFullVoltage = 5, form->RatedFrequency = 6;
    EXPECT_EQ(form->ParseRatings(row.line), row.accepted);
    EXPECT_DOUBLE_EQ(form->RatedVoltage, row.volts);
    EXPECT_DOUBLE_EQ(form->RatedCurrent, row.current);
    EXPECT_DOUBLE_EQ(form->RatedBatteryVoltage, row.battery);
    EXPECT_DOUBLE_EQ(form->BatteryEmptyVoltage, row.empty);
    EXPECT_DOUBLE_EQ(form->BatteryFullVoltage, row.full);
    EXPECT_DOUBLE_EQ(form->RatedFrequency, row.frequency);
  }
}

TEST_F(ParsingTest, StatusNumbersFlagsAndPartialUpdates) {
  Start();
  const std::string before = "(111.0 112.0 113.0 010 61.0 12.0 31.0 11110110\r";
  const std::string old = "in=111 fault=112 out=113 freq=61 temp=31 flags=11110110 type=On Line";
  const std::string good = "in=230 fault=140 out=229 freq=50 temp=25 flags=00001001 type=Standby";
  struct Row {
    const char* what;
    char separator;
    std::string line;
    bool accepted;
    std::string summary;
  } rows[] = {
      {"well formed", '.', StatusAnswer(), true, good},
      {"well formed, separator ,", ',', StatusAnswer(), true, good},
      {"standby flag alone", '.', StatusAnswer(30, 13.6, "00001000"), true,
       "in=230 fault=140 out=229 freq=50 temp=25 flags=00001000 type=Standby"},
      {"letters in the flags count as 0", '.', StatusAnswer(30, 13.6, "1A0B1x0Z"), true,
       "in=230 fault=140 out=229 freq=50 temp=25 flags=10001000 type=Standby"},
      {"NUL and 8-bit flags", '.',
       StatusAnswer(30, 13.6,
                    std::string("0000\0"
                                "1\xC8"
                                "1",
                                8)),
       true, "in=230 fault=140 out=229 freq=50 temp=25 flags=00000101 type=On Line"},
      {"46 characters", '.', StatusAnswer().substr(1), false, old},
      {"48 characters", '.', "(" + StatusAnswer(), false, old},
      {"X instead of (", '.', "X" + StatusAnswer().substr(1), false, old},
      {"(NAK", '.', "(NAK\r", false, old},
      {"NUL inside a number", '.', std::string("(23\0.0 140.0 229.0 030 50.0 13.6 25.0 00001001\r", 47), false, old},
      {"--.- as battery: numbers before it stay", '.', "(230.0 140.0 229.0 030 50.0 --.- 25.0 00001001\r", false,
       "in=230 fault=140 out=229 freq=50 temp=31 flags=11110110 type=On Line"},
      {"letter in the load converts to 0, the rest is read", '.', "(230.0 140.0 229.0 03A 50.0 13.6 25.0 00001001\r",
       true, good},
      {"two spaces give an empty token", '.', "(230.0 140.0 229.0  30 50.0 13.6 25.0 00001001\r", true,
       "in=230 fault=140 out=229 freq=30 temp=13.6 flags=00000000 type=On Line"},
      {"an empty token is an error with separator ,", ',', "(230.0 140.0 229.0  30 50.0 13.6 25.0 00001001\r", false,
       "in=230 fault=140 out=229 freq=61 temp=31 flags=11110110 type=On Line"},
      {"long numbers leave too few flag characters", '.', "(230.00 140.00 229.00 030 50.00 13.60 25.00 01\r", false,
       "in=230 fault=140 out=229 freq=50 temp=25 flags=01010110 type=On Line"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform.locale.separator = '.';
    ASSERT_TRUE(form->ParseStatus(before));
    ASSERT_EQ(Summary(*form), old);
    const auto dumpBefore = Dump(*form);
    platform.locale.separator = row.separator;
    EXPECT_EQ(form->ParseStatus(row.line), row.accepted);
    EXPECT_EQ(Summary(*form), row.summary);
    if (row.summary == old) {
      EXPECT_EQ(Dump(*form), dumpBefore) << "a rejected line changed the record";
    }
    ExpectConsistent(*form);
  }
}

// Stored load for each status answer, from program start.
TEST_F(ParsingTest, LoadApproachesASteadyLoadByHalvingAndIgnoresOneSpike) {
  Start();
  auto loadsFor = [&](std::vector<int> loads) {
    std::vector<double> stored;
    for (int load : loads) {
      EXPECT_TRUE(form->ParseStatus(StatusAnswer(load)));
      stored.push_back(form->LoadPercent);
    }
    return stored;
  };
  EXPECT_EQ(loadsFor({30, 30, 30, 30, 30, 30, 30}), (std::vector<double>{0, 15, 22, 26, 28, 29, 29}));
  EXPECT_EQ(loadsFor({30, 30, 90, 30, 30, 30}), (std::vector<double>{29, 29, 29, 29, 29, 29})) << "spike";
  EXPECT_EQ(loadsFor(std::vector<int>(10, 40)).back(), 39);
  EXPECT_EQ(loadsFor({30, 30, 30, 30, 30, 30, 30}), (std::vector<double>{39, 34, 32, 31, 30, 30, 30}));
  // A letter makes the load 0, not the digits before it: the average heads for 0.
  std::vector<double> stored;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(form->ParseStatus("(230.0 140.0 229.0 03A 50.0 13.6 25.0 00001001\r"));
    stored.push_back(form->LoadPercent);
  }
  EXPECT_EQ(stored, (std::vector<double>{30, 15, 7, 3, 1, 0}));
}

TEST_F(ParsingTest, BatterySpikeIsReplacedBeforeItIsReturned) {
  Start();
  std::vector<double> stored;
  for (double volts : {13.6, 13.6, 13.6, 13.6, 12.0, 13.6, 13.6, 13.6}) {
    EXPECT_TRUE(form->ParseStatus(StatusAnswer(30, volts)));
    stored.push_back(form->BatteryVoltage);
  }
  ASSERT_EQ(stored.size(), 8u);
  EXPECT_EQ(stored[0], 0.0) << "one answer late: the initial middle value";
  // Exactly the value the text "13.6" gives, the replaced spike included.
  for (std::size_t i = 1; i < stored.size(); ++i) EXPECT_EQ(stored[i], 13.6) << "answer " << i;
  // A step is a trend, not a spike: it comes through one answer late.
  for (double volts : {12.0, 12.0}) form->ParseStatus(StatusAnswer(30, volts));
  EXPECT_DOUBLE_EQ(form->BatteryVoltage, 12.0);
}

// Two answers in a row with an absurd load reach the running average, which
// is a 32-bit integer: it saturates instead of wrapping round.
TEST_F(ParsingTest, AnAbsurdLoadSaturatesTheRunningAverage) {
  Start();
  const std::string wild = "(230.0 140 229 9.99e99 50.0 13.6 25.0 00001001\r";
  ASSERT_EQ(wild.size(), 47u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(form->ParseStatus(wild));
  EXPECT_EQ(form->LoadPercent, 2147483647.0);
  for (int i = 0; i < 60; ++i) form->ParseStatus(StatusAnswer(30));
  EXPECT_EQ(form->LoadPercent, 30.0);
}

// The cycle goes on through every kind of bad answer, and the record stays
// consistent after each one.
class BadAnswersTest : public ProtocolTest, public ::testing::WithParamInterface<char> {};

TEST_P(BadAnswersTest, CycleRunsOnAndRecordStaysConsistent) {
  platform.locale.separator = GetParam();
  std::map<std::string, std::deque<std::string>> bad = {
      {"I\r",
       {"(NAK\r", std::string(38, '#') + "\r", Identity(std::string("MEGA\0TEC\xFF", 9), "UPS-1000\x80", "V2.1\x7F"),
        IdentityAnswer().substr(1)}},
      {"F\r",
       {"#230.0 004 00.00 50.0\r", "#230.0 004 999.0 50.0\r", "#230.0 0004 -12 050.0\r", "230.0 004 12.00 50.0\r",
        "#230.0 --.- 12.0 50.0\r"}},
      {"Q1\r",
       {StatusAnswer().substr(1), "(" + StatusAnswer(), "230.0 140.0 229.0 030 50.0 13.6 25.0 00001001\r", "(NAK\r",
        "(230.0 140.0 229.0 030 50.0 --.- 25.0 00001001\r",
        std::string("(23\0.0 140.0 229.0 030 50.0 13.6 25.0 0000\0"
                    "1\xC8"
                    "1\r",
                    47),
        StatusAnswer(30, 13.6, "1A0B1x0Z"), "(230.0 140.0 229.0  30 50.0 13.6 25.0 00001001\r"}},
  };
  bool pollingStarted = false;
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    if (link.linkKind != LinkKind::Serial || link.portName != "COM1") return std::nullopt;
    auto& queue = bad[request];
    if (!pollingStarted || queue.empty()) return AnswerTo(request);
    std::string line = queue.front();
    queue.pop_front();
    return line;
  };
  Start();
  auto receiver = link.OnLineReceived;
  int checked = 0;
  link.OnLineReceived = [&](std::string line) {
    receiver(line);
    ExpectConsistent(*form);
    ++checked;
  };
  AdvanceTo(6000);  // found on COM1; the first poll is due now
  ASSERT_EQ(form->LinkPhase, TMegaDataForm::Phase::Polling);
  pollingStarted = true;
  const auto pollsFrom = Now();
  AdvanceTo(pollsFrom + 120 * 1000 + 500);  // past the first good ratings answer after the bad ones

  for (const auto& [request, queue] : bad) EXPECT_TRUE(queue.empty()) << "unused bad answers to " << request;
  EXPECT_GE(checked, 100);
  std::vector<std::string> expected = {"I\r"};
  while (expected.size() < 100) {
    expected.push_back("F\r");
    expected.insert(expected.end(), 10, "Q1\r");
    expected.push_back("I\r");
    expected.insert(expected.end(), 10, "Q1\r");
  }
  auto polls = QueriesFrom(pollsFrom);
  polls.resize(100);
  expected.resize(100);
  EXPECT_EQ(polls, expected) << "the cycle lost its step";
  EXPECT_EQ(form->UpsConnected, 1);
  EXPECT_EQ(form->MissedPolls, 0);
  EXPECT_EQ(link.CallsOf("ConnectUsb").size(), 1u) << "the link was declared lost";
  EXPECT_EQ(form->Manufacturer, "MEGATEC") << "good answers after the bad ones are read again";
  EXPECT_DOUBLE_EQ(form->BatteryFullVoltage, 13.6);
}

INSTANTIATE_TEST_SUITE_P(Separators, BadAnswersTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

}  // namespace
