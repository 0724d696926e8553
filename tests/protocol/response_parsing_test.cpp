/*
 * Feeds identity, ratings and status lines straight into the parsers of TMegaDataForm from tables.
 * Before each row the fields the parser touches are set to known markers or to a known prior
 * answer, so each row can check both the accepted flag and exactly which fields moved. Rejected
 * lines are compared field by field through Dump, and ExpectConsistent runs after most calls.
 * Later cases trace how load and battery readings are smoothed over successive answers, run the
 * whole poll cycle against scripted bad answers under both decimal separators, and compare the
 * status parser with a separate regex description of a status line.
 */
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <regex>

#include "tests/protocol/protocol_fixture.h"

using namespace protocol_test;

namespace {

// Puts the status fields the status table compares into one string, so a mismatch shows every
// field at once; %g prints an unavailable reading as nan, which is how rows write temp=nan or
// in=nan.
std::string Summary(const TMegaDataForm& f) {
  char text[160];
  std::snprintf(text, sizeof text, "in=%g fault=%g out=%g freq=%g temp=%g flags=%d%d%d%d%d%d%d%d type=%s",
                f.InputVoltage, f.InputFaultVoltage, f.OutputVoltage, f.InputFrequency, f.Temperature, f.UtilityFail,
                f.BatteryLow, f.BoostBuckActive, f.UpsFault, f.StandbyType, f.TestInProgress, f.ShutdownActive,
                f.BeeperOn, f.UpsTypeText.c_str());
  return text;
}

using ParsingTest = ProtocolTest;

// In these rows a line needs a leading # and a closing carriage return, whatever its length.
// Fields are then cut at fixed columns: 15 characters for the manufacturer, 10 for the model and
// 10 for the version, each taken only as far as the line reaches. NUL and bytes of 128 and above
// become spaces and the ends are trimmed, while 0x7F is kept.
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
      {"40 characters, shaped like one: the fields where they stand", "#" + IdentityAnswer(), true, "#MEGATEC",
       "UPS-1000", "V2.1"},
      {"34 characters: the version as far as it reaches", "#MEGATEC         UPS-1000   V2\r", true, "MEGATEC",
       "UPS-1000", "V2"},
      {"22 characters: no version", "#MEGATEC         UPS-\r", true, "MEGATEC", "UPS-", ""},
      {"no carriage return at the end", IdentityAnswer().substr(0, 38) + "x", false, "OLD", "OLD", "OLD"},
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
    // The three names are reset to OLD before every row, so a rejected row shows they were left
    // alone and an accepted short row shows they were overwritten, down to an empty version.
    form->Manufacturer = form->ModelName = form->Version = "OLD";
    EXPECT_EQ(form->ParseIdentity(row.line), row.accepted);
    EXPECT_EQ(form->Manufacturer, row.manufacturer);
    EXPECT_EQ(form->ModelName, row.model);
    EXPECT_EQ(form->Version, row.version);
    // This also runs after rejected rows, so a refused line cannot leave a half-written name
    // behind.
    ExpectConsistent(*form);
  }
}

// The rows expect a 22-character ratings line starting with # and holding four tokens split by
// single spaces. Token widths may vary, as the 0004 and -12 rows show. A rated battery voltage of
// 12.00 gives an empty reference of 12 * 5 / 6 = 10 and a full reference of 10 * 1.36 = 13.6.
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
      {"blank for #", '.', " 230.0 004 12.00 50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"--.- current is not available, the rest is read", '.', "#230.0 --.- 12.0 50.0\r", true, 230, kNotAvailable, 12,
       10, 13.6, 50},
      {"--.- battery: no valid references", ',', "#230.0 004 --.-- 50.0\r", true, 230, 4, 0, -2, -4, 50},
      {"a letter in a number is noise", '.', "#230.0 004 12.0A 50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"two spaces in a row are noise", '.', "#230.0 004  12.0 50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"8-bit byte becomes a separating space", '.',
       "#230.0\xB0"
       "004 12.00 50.0\r",
       true, 230, 4, 12, 10, 13.6, 50},
      {"no space after the battery", '.', "#230.0 004 12.00_50.0\r", false, 1, 2, 3, 4, 5, 6},
      {"(NAK", '.', "(NAK\r", false, 1, 2, 3, 4, 5, 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The decimal separator changes per row, and rows using ',' expect the same numbers as rows
    // using '.', so ratings parsing must not follow the locale.
    platform.locale.separator = row.separator;
    form->RatedVoltage = 1, form->RatedCurrent = 2, form->RatedBatteryVoltage = 3;
    form->BatteryEmptyVoltage = 4, form->BatteryFullVoltage = 5, form->RatedFrequency = 6;
    EXPECT_EQ(form->ParseRatings(row.line), row.accepted);
    ExpectSameNumber(form->RatedVoltage, row.volts);
    ExpectSameNumber(form->RatedCurrent, row.current);
    // Any battery voltage outside 0 < v < 999, including --.--, is stored as 0 with references -2
    // and -4, the sentinel pair ExpectConsistent allows; 998.9 is still inside the range and is
    // used.
    ExpectSameNumber(form->RatedBatteryVoltage, row.battery);
    ExpectSameNumber(form->BatteryEmptyVoltage, row.empty);
    ExpectSameNumber(form->BatteryFullVoltage, row.full);
    ExpectSameNumber(form->RatedFrequency, row.frequency);
  }
}

// Status lines are 47 characters long with fixed columns, unlike ratings lines: moving a space,
// doubling one or widening the numbers is rejected even when the length is still 47. The eight
// flags run from utility fail to beeper, and the fifth, standby, alone decides whether the type
// reads Standby or On Line.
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
      {"letters in the flags are noise", '.', StatusAnswer(30, 13.6, "1A0B1x0Z"), false, old},
      {"NUL and 8-bit flags", '.',
       StatusAnswer(30, 13.6,
                    std::string("0000\0"
                                "1\xC8"
                                "1",
                                8)),
       false, old},
      {"46 characters", '.', StatusAnswer().substr(1), false, old},
      {"48 characters", '.', "(" + StatusAnswer(), false, old},
      {"X instead of (", '.', "X" + StatusAnswer().substr(1), false, old},
      {"(NAK", '.', "(NAK\r", false, old},
      {"NUL inside a number", '.', std::string("(23\0.0 140.0 229.0 030 50.0 13.6 25.0 00001001\r", 47), false, old},
      {"no temperature sensor: --.- is not available, the flags after it are read", '.',
       "(244.3 000.0 244.3 000 50.1 13.7 --.- 10001001\r", true,
       "in=244.3 fault=0 out=244.3 freq=50.1 temp=nan flags=10001001 type=Standby"},
      {"--.- with separator , is not available either, not 0", ',', "(244.3 000.0 244.3 000 50.1 13.7 --.- 10001001\r",
       true, "in=244.3 fault=0 out=244.3 freq=50.1 temp=nan flags=10001001 type=Standby"},
      {"other not-available forms", '.', "(---.- 140.0 229.0 --- 50.0 13.6 25.0 00001001\r", true,
       "in=nan fault=140 out=229 freq=50 temp=25 flags=00001001 type=Standby"},
      {"a negative temperature", '.', "(230.0 140.0 229.0 030 50.0 13.6 -5.0 00001001\r", true,
       "in=230 fault=140 out=229 freq=50 temp=-5 flags=00001001 type=Standby"},
      {"letter in the load is noise", '.', "(230.0 140.0 229.0 03A 50.0 13.6 25.0 00001001\r", false, old},
      {"two decimal points are noise", '.', "(230.0 140.0 229.0 030 50.0 1..6 25.0 00001001\r", false, old},
      {"a separator out of its column is noise", '.', "(230.0 140.0 229.0 30 050.0 13.6 25.0 00001001\r", false, old},
      {"two spaces in a row are noise", '.', "(230.0 140.0 229.0  30 50.0 13.6 25.0 00001001\r", false, old},
      {"two spaces in a row, separator ,", ',', "(230.0 140.0 229.0  30 50.0 13.6 25.0 00001001\r", false, old},
      {"long numbers leave too few flag characters", '.', "(230.00 140.00 229.00 030 50.00 13.60 25.00 01\r", false,
       old},
      {"no carriage return at the end", '.', StatusAnswer().substr(0, 46) + "1", false, old},
  };
  // Each row first parses the same prior answer with a '.' separator and asserts that it was
  // taken. The row's result is then always compared against a known record, never against whatever
  // the previous row left.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform.locale.separator = '.';
    ASSERT_TRUE(form->ParseStatus(before));
    ASSERT_EQ(Summary(*form), old);
    const auto dumpBefore = Dump(*form);
    platform.locale.separator = row.separator;
    EXPECT_EQ(form->ParseStatus(row.line), row.accepted);
    EXPECT_EQ(Summary(*form), row.summary);
    // Rows expecting the old summary are the rejected ones, so the whole record is compared for
    // them, not only the fields in the summary.
    if (row.summary == old) {
      EXPECT_EQ(Dump(*form), dumpBefore) << "a rejected line changed the record";
    }
    ExpectConsistent(*form);
  }
}

// Stored load for each status answer, from program start.
TEST_F(ParsingTest, LoadApproachesASteadyLoadByHalvingAndIgnoresOneSpike) {
  // The expected numbers halve the gap to the reading on each answer, drop the fraction and run
  // one answer behind. The first 30 therefore shows 0, (15 + 30) / 2 = 22.5 is stored as 22, and
  // from below the value settles at 29 because (29 + 30) / 2 = 29.5 becomes 29.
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
  // A lone 90 between thirties leaves the stored load at 29 throughout.
  EXPECT_EQ(loadsFor({30, 30, 90, 30, 30, 30}), (std::vector<double>{29, 29, 29, 29, 29, 29})) << "spike";
  EXPECT_EQ(loadsFor(std::vector<int>(10, 40)).back(), 39);
  // Coming down from 39, the same halving reaches 30 exactly: (31 + 30) / 2 = 30.5 is stored as
  // 30.
  EXPECT_EQ(loadsFor({30, 30, 30, 30, 30, 30, 30}), (std::vector<double>{39, 34, 32, 31, 30, 30, 30}));
  // A load the unit does not tell is not available, and stays out of the
  // average: the next readings go on from where it stood.
  EXPECT_TRUE(form->ParseStatus("(230.0 140.0 229.0 --- 50.0 13.6 25.0 00001001\r"));
  EXPECT_TRUE(std::isnan(form->LoadPercent));
  EXPECT_EQ(loadsFor({30, 30}), (std::vector<double>{30, 30}));
  // A letter makes the line noise: nothing of it reaches the load.
  EXPECT_FALSE(form->ParseStatus("(230.0 140.0 229.0 03A 50.0 13.6 25.0 00001001\r"));
  EXPECT_EQ(form->LoadPercent, 30);
}

TEST_F(ParsingTest, BatterySpikeIsReplacedBeforeItIsReturned) {
  Start();
  std::vector<double> stored;
  // The single 12.0 among 13.6 readings is the spike; every stored value after the first must
  // still be 13.6.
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

// An absurd load written as an exponent is not a status answer at all: it
// reaches neither the running average nor any other field.
TEST_F(ParsingTest, AnAbsurdLoadIsNoiseAndLeavesTheRunningAverage) {
  // Sixty answers of 30 leave the smoothed load settled at 29 before the noise arrives.
  Start();
  for (int i = 0; i < 60; ++i) form->ParseStatus(StatusAnswer(30));
  const std::string wild = "(230.0 140 229 9.99e99 50.0 13.6 25.0 00001001\r";
  // The noise has the same 47 characters as a good answer, so its length alone cannot be what gets
  // it refused.
  ASSERT_EQ(wild.size(), 47u);
  const auto before = Dump(*form);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(form->ParseStatus(wild));
  EXPECT_EQ(Dump(*form), before);
  EXPECT_EQ(form->LoadPercent, 29.0) << "where the average had settled";
}

// The cycle goes on through every kind of bad answer, and the record stays
// consistent after each one.
class BadAnswersTest : public ProtocolTest, public ::testing::WithParamInterface<char> {};

// Bad answers are dealt out of per-request queues as the poll cycle asks for them. Every line that
// arrives is checked for consistency, and at the end the test checks that the cycle kept its order
// and that the link was never given up.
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
  bool goodStatusNext = true;
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    // The scripted UPS answers only on the serial port COM1; every other port the scan tries stays
    // silent.
    if (link.linkKind != LinkKind::Serial || link.portName != "COM1") return std::nullopt;
    // Indexing with operator[] gives an empty queue to any request without bad answers, so such
    // requests always get the good answer.
    auto& queue = bad[request];
    // Rejected status answers in a row would lose the link: a good one
    // follows each.
    if (request == "Q1\r") goodStatusNext = !goodStatusNext;
    // During the scan every request gets a good answer so the UPS is found. After that, each
    // request's bad answers are used up in order, with every second status query answered well.
    if (!pollingStarted || queue.empty() || (request == "Q1\r" && goodStatusNext)) return AnswerTo(request);
    std::string line = queue.front();
    queue.pop_front();
    return line;
  };
  Start();
  // The form's own receiver is kept and wrapped, so the record is checked right after each line is
  // handled.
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
  // After the first identity request, identity and ratings requests take turns, with ten status
  // queries between them: I, F, ten Q1, I, ten Q1, F and so on. Only the first 100 requests are
  // compared.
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
  // A second ConnectUsb call is how a declared loss of the link would show.
  EXPECT_EQ(link.CallsOf("ConnectUsb").size(), 1u) << "the link was declared lost";
  EXPECT_EQ(form->Manufacturer, "MEGATEC") << "good answers after the bad ones are read again";
  // 13.6 is the full reference from the good 12.00 ratings answer, so that answer was read again
  // after the sentinel-producing bad ones.
  EXPECT_DOUBLE_EQ(form->BatteryFullVoltage, 13.6);
}

// Runs the whole cycle once with each decimal separator, named Point and Comma.
INSTANTIATE_TEST_SUITE_P(Separators, BadAnswersTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "Point" : "Comma"; });

}  // namespace

namespace {

// An independent statement of what a status answer looks like: seven
// fixed-width numbers (or dashes for a missing reading) and eight 0/1 flags.
bool ShapedLikeStatus(const std::string& line) {
  // Gives the widths of the seven numbers (5, 5, 5, 3, 4, 4, 4), each followed by one space, then
  // exactly eight 0/1 flags and a carriage return closing the line.
  static const std::regex layout(R"(^\((.{5}) (.{5}) (.{5}) (.{3}) (.{4}) (.{4}) (.{4}) [01]{8}\r$)");
  // A field is either a number with an optional sign, digits and at most one point (or a point
  // followed by digits), or any run of dashes and points holding at least one dash.
  static const std::regex field(R"(^([-+]?([0-9]+\.?[0-9]*|\.[0-9]+)|[-.]*-[-.]*)$)");
  std::smatch m;
  if (!std::regex_match(line, m, layout)) return false;
  for (std::size_t i = 1; i < m.size(); ++i)
    if (!std::regex_match(m[i].str(), field)) return false;
  return true;
}

}  // namespace

// Line noise of the right length: random lines and well-formed answers with a
// few characters spoiled. Whatever is not shaped like a status line changes
// no field at all; above all it cannot clear "utility fail".
TEST_F(ParsingTest, NoiseThatIsNotShapedLikeAStatusChangesNothing) {
  // The seed is fixed, so every run draws the same 20000 lines and a failure can be reproduced.
  Start();
  std::mt19937 random(20261213);
  const std::string alphabet = std::string("0123456789.-+ (#)\rAaZ~\x7F\x80\xC8", 26) + std::string(1, '\0');
  auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
  // The starting record has utility fail set; it is parsed again before every line, so a wrongly
  // accepted noise line would show as the flag being cleared.
  const std::string onBattery = StatusAnswer(30, 12.4, "10001001");
  int rejected = 0, accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // One line in four is fully random; the others spoil one to three characters of a good answer,
    // anywhere including the opening bracket and the carriage return.
    if (i % 4 == 0) {
      for (int k = 0; k < 47; ++k) line += pick(alphabet);
    } else {
      line = onBattery;
      for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) line[random() % 47] = pick(alphabet);
    }
    ASSERT_TRUE(form->ParseStatus(onBattery));
    const auto before = Dump(*form);
    const bool taken = form->ParseStatus(line);
    // Acceptance must match the regex description exactly, both ways: no shaped line refused and
    // no misshaped line taken.
    EXPECT_EQ(taken, ShapedLikeStatus(line)) << testing::PrintToString(line);
    if (!taken) {
      ++rejected;
      EXPECT_EQ(Dump(*form), before) << testing::PrintToString(line);
    } else {
      ++accepted;
    }
    ExpectConsistent(*form);
  }
  // Both kinds occur, or the property says nothing.
  EXPECT_GT(rejected, 5000);
  EXPECT_GT(accepted, 1000);
}
