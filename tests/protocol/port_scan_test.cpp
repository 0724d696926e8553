#include <algorithm>
#include <type_traits>

#include "tests/protocol/protocol_fixture.h"

using namespace protocol_test;

namespace {

using ScanTest = ProtocolTest;

TEST_F(ScanTest, FromStartAUpsOnCom1IsFoundAndPolledInTheIdentityRatingsStatusRhythm) {
  UpsOn("COM1");
  Start();
  std::vector<std::string> setUp;
  for (const auto& call : link.calls) setUp.push_back(call.what);
  EXPECT_EQ(setUp, (std::vector<std::string>{"SetLinkKind 1", "SetPortName COM1", "SetBaud 2400", "OpenLink"}));
  EXPECT_TRUE(form->TiPortScan->Enabled());
  EXPECT_FALSE(form->TiQueryCom->Enabled());
  EXPECT_FALSE(form->TiDelayWrite->Enabled());
  for (const auto& field : Dump(*form))  // numbers 0, flags 0, texts empty
    EXPECT_TRUE(field.back() == '=' || field.ends_with("=0") || field == "Flags=00000000") << field;

  AdvanceTo(8299);  // probe at 3 s, found at 4 s, hand-over 5-6 s, polls I 6 s, F 7 s, Q1 8 s
  EXPECT_EQ(form->FoundLink, 1);
  EXPECT_EQ(form->LinkPhase, TMegaDataForm::Phase::Polling);
  EXPECT_EQ(platform.clock.sleeps, std::vector<int>{1000});
  EXPECT_EQ(form->Manufacturer, "MEGATEC");
  EXPECT_DOUBLE_EQ(form->BatteryFullVoltage, 13.6);
  EXPECT_EQ(form->UpsConnected, 0) << "identity and ratings answers do not count as connected";
  AdvanceTo(8300);
  EXPECT_EQ(form->UpsConnected, 1);

  AdvanceTo(40000);
  std::vector<std::string> expected = {"I\r"};  // the probe
  expected.push_back("I\r");
  expected.push_back("F\r");
  expected.insert(expected.end(), 10, "Q1\r");
  expected.push_back("I\r");
  expected.insert(expected.end(), 10, "Q1\r");
  expected.push_back("F\r");
  expected.insert(expected.end(), 10, "Q1\r");
  expected.push_back("I\r");
  auto queries = link.Queries();
  queries.resize(expected.size());
  EXPECT_EQ(queries, expected);
  // I, F and the first Q1 on the first three ticks; from then on the status
  // polls keep their second, and the identity and ratings go out between two
  // of them, a short pause after the status answer (300 ms here).
  const auto sent = link.CallsOf("SendQuery");
  EXPECT_EQ(sent[2].atMs - sent[1].atMs, 1000);
  EXPECT_EQ(sent[3].atMs - sent[2].atMs, 1000);
  for (std::size_t i = 4; i < expected.size(); ++i) {
    const bool status = expected[i] == "Q1\r";
    const std::int64_t lastStatus = sent[expected[i - 1] == "Q1\r" ? i - 1 : i - 2].atMs;
    EXPECT_EQ(sent[i].atMs - lastStatus, status ? 1000 : 300 + TMegaDataForm::kBetweenPollsPauseMs) << i;
  }
  EXPECT_EQ(link.CallsOf("ConnectUsb").size(), 1u);
}

// The identity or ratings request sent between two polls stands for the next
// tick's request until it is answered: a late answer puts no second request
// on the line, and a unit that never answers is lost at the same tick as when
// the request took the poll's place.
struct BetweenPollsRow {
  const char* name;
  const char* request;  // the one answered late or never
  int answerAfterMs;    // -1: never
  std::int64_t from, until;
  std::vector<std::string> queries;  // sent from `from` to `until`
  bool connected;                    // at `until`
};

void PrintTo(const BetweenPollsRow& row, std::ostream* out) { *out << row.name; }

class BetweenPollsTest : public ProtocolTest, public ::testing::WithParamInterface<BetweenPollsRow> {};

TEST_P(BetweenPollsTest, TheRequestStandsForTheNextPoll) {
  const auto& row = GetParam();
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    if (link.linkKind != LinkKind::Serial || link.portName != "COM1") return std::nullopt;
    if (Now() > 10000 && request == row.request) {
      if (row.answerAfterMs >= 0) link.DeliverLater(*AnswerTo(request), row.answerAfterMs);
      return std::nullopt;
    }
    return AnswerTo(request);
  };
  Start();
  AdvanceTo(row.until);
  auto queries = QueriesFrom(row.from);
  EXPECT_EQ(queries, row.queries);
  EXPECT_EQ(form->UpsConnected, row.connected ? 1 : 0);
}

// Polls from 8 s: the tenth status answer (17.3 s) is followed by "I", the
// twentieth (27.3 s) by "F".
INSTANTIATE_TEST_SUITE_P(
    Units, BetweenPollsTest,
    ::testing::Values(BetweenPollsRow{"IdentityAnsweredAfterTheNextTick", "I\r", 1200, 17000, 21500,
                                      {"Q1\r", "I\r", "Q1\r", "Q1\r", "Q1\r"}, true},
                      BetweenPollsRow{"RatingsNeverAnswered", "F\r", -1, 27000, 30000,
                                      {"Q1\r", "F\r", "F\r", "I\r"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each serial port gets "I" and then "Q1", for units that ignore "I".
TEST_F(ScanTest, NothingAttachedProbesEveryLinkWithIdentityThenStatusInATwelveSecondPass) {
  std::vector<std::string> probes;  // port each probe went out on, with the time
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    probes.push_back(std::to_string(Now()) + " " + request.substr(0, 1) + " " +
                     (link.linkKind == LinkKind::Serial ? link.portName : "USB"));
    return std::nullopt;
  };
  Start();
  std::vector<int> states = {ScanState};
  for (int tick = 1; tick <= 24; ++tick) {
    AdvanceTo(tick * 1000);
    states.push_back(ScanState);
  }
  EXPECT_EQ(states,
            (std::vector<int>{1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1}));
  EXPECT_EQ(probes, (std::vector<std::string>{"3000 I COM1", "4000 Q COM1", "5000 I COM2", "6000 Q COM2", "7000 I COM3",
                                              "8000 Q COM3", "9000 I COM4", "10000 Q COM4", "15000 I COM1",
                                              "16000 Q COM1", "17000 I COM2", "18000 Q COM2", "19000 I COM3",
                                              "20000 Q COM3", "21000 I COM4", "22000 Q COM4"}));
  const auto usb = link.CallsOf("ConnectUsb");
  ASSERT_EQ(usb.size(), 2u);
  EXPECT_EQ(usb[0].what, "ConnectUsb 3843 1 0");
  EXPECT_EQ(usb[1].atMs, 13000);
  EXPECT_EQ(form->FoundLink, 0);
  EXPECT_EQ(form->UpsConnected, 0);
  EXPECT_FALSE(form->TiQueryCom->Enabled());
}

TEST_F(ScanTest, AWrongAnswerGetsAStatusProbeThenTheScanMovesOn) {
  std::vector<std::string> probes;
  link.responder = [&](const std::string&) -> std::optional<std::string> {
    probes.push_back(std::to_string(Now()) + " " + link.portName);
    if (link.linkKind == LinkKind::Serial && link.portName == "COM2")
      return IdentityAnswer().substr(1);  // 38 characters
    return std::nullopt;
  };
  Start();
  AdvanceTo(13000);
  EXPECT_EQ(probes, (std::vector<std::string>{"3000 COM1", "4000 COM1", "5000 COM2", "6000 COM2", "7000 COM3",
                                              "8000 COM3", "9000 COM4", "10000 COM4"}));
  EXPECT_EQ(ScanState, 3) << "the next pass began at 12 s";
  EXPECT_EQ(form->FoundLink, 0);
  EXPECT_EQ(form->LinkPhase, TMegaDataForm::Phase::Probing);
}

TEST_F(ScanTest, UsbGetsFourProbesBeforeSerialAndIsTakenWhenItAnswers) {
  link.usbDevicePresent = true;
  bool usbAnswers = false;
  std::vector<std::string> probes;
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    probes.push_back(std::to_string(Now()) + (link.linkKind == LinkKind::UsbHid ? " USB" : " " + link.portName));
    if (link.linkKind == LinkKind::UsbHid && usbAnswers) return AnswerTo(request);
    return std::nullopt;
  };
  Start();
  AdvanceTo(8000);
  // Four identity probes, then a status probe, as the device stays silent.
  EXPECT_EQ(probes,
            (std::vector<std::string>{"2000 USB", "3000 USB", "4000 USB", "5000 USB", "6000 USB", "8000 COM1"}));

  // Next pass: the device is still connected and now answers.
  usbAnswers = true;
  AdvanceTo(30000);
  EXPECT_EQ(form->FoundLink, 5);
  EXPECT_EQ(form->LinkPhase, TMegaDataForm::Phase::Polling);
  EXPECT_EQ(link.linkKind, LinkKind::UsbHid);
  EXPECT_EQ(form->UpsConnected, 1);
}

TEST_F(ScanTest, UnpluggedWhilePollingTheThirdTickDeclaresTheLinkLost) {
  UpsOn("COM1");
  Start();
  AdvanceTo(9500);  // answers to 6, 7, 8 and 9 s are in
  ASSERT_EQ(form->UpsConnected, 1);
  const auto before = Dump(*form);
  plugged = false;
  AdvanceTo(11999);
  EXPECT_EQ(form->UpsConnected, 1) << "two unanswered polls are tolerated";
  AdvanceTo(12000);
  EXPECT_EQ(form->UpsConnected, 0);
  EXPECT_EQ(form->FoundLink, 0);
  EXPECT_FALSE(form->TiQueryCom->Enabled());
  EXPECT_EQ(QueriesFrom(10000), (std::vector<std::string>{"Q1\r", "Q1\r", "I\r"})) << "one more I at the loss";
  auto after = Dump(*form);
  EXPECT_EQ(after.back(), "UpsConnected=0");
  after.back() = before.back();
  EXPECT_EQ(after, before) << "only UpsConnected is cleared";

  AdvanceTo(13000);
  const auto usb = link.CallsOf("ConnectUsb");
  EXPECT_EQ(usb.back().atMs, 13000) << "the scan's next tick runs state 1";
  EXPECT_EQ(ScanState, 3);
  EXPECT_EQ(form->LinkPhase, TMegaDataForm::Phase::Probing);
  EXPECT_TRUE(QueriesFrom(12001).empty());
}

// Units of this family answer "I" in several ways; each is found on its
// port and polled, the fields it does not tell staying empty.
struct IdentityQuirk {
  const char* name;
  std::optional<std::string> identity;  // the answer to "I", or silence
  const char* manufacturer;
  const char* version;
};

void PrintTo(const IdentityQuirk& row, std::ostream* out) { *out << row.name; }

class IdentityQuirkTest : public ProtocolTest, public ::testing::WithParamInterface<IdentityQuirk> {};

TEST_P(IdentityQuirkTest, TheUnitIsFoundAndPolled) {
  const auto& c = GetParam();
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    if (link.linkKind != LinkKind::Serial || !link.open || link.portName != "COM2") return std::nullopt;
    if (request == "I\r") return c.identity;
    return AnswerTo(request);
  };
  Start();
  AdvanceTo(20000);
  EXPECT_EQ(form->FoundLink, 2);
  EXPECT_EQ(form->UpsConnected, 1);
  EXPECT_EQ(form->Manufacturer, c.manufacturer);
  EXPECT_EQ(form->Version, c.version);
  EXPECT_DOUBLE_EQ(form->BatteryFullVoltage, 13.6);
  EXPECT_EQ(form->StandbyType, 1);
  AdvanceTo(60000);
  EXPECT_EQ(form->UpsConnected, 1);
  EXPECT_EQ(link.CallsOf("ConnectUsb").size(), 1u) << "never lost";
}

INSTANTIATE_TEST_SUITE_P(
    Units, IdentityQuirkTest,
    ::testing::Values(IdentityQuirk{"Chars34", "#MEGATEC         UPS-1000   V2\r", "MEGATEC", "V2"},
                      IdentityQuirk{"Chars37", "#MEGATEC         UPS-1000   V2.1.\r", "MEGATEC", "V2.1."},
                      IdentityQuirk{"Nak", "(NAK\r", "", ""}, IdentityQuirk{"Silence", std::nullopt, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit that sends only status answers that cannot be read is lost after
// three of them, as a silent one is after three unanswered polls, rather than
// shown connected with values that never change.
TEST_F(ScanTest, ThreeUnreadableStatusAnswersInARowLoseTheLink) {
  bool spoiled = false;
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    if (link.linkKind != LinkKind::Serial || link.portName != "COM1") return std::nullopt;
    if (spoiled && request == "Q1\r") return StatusAnswer(30, 13.6, "10001001").substr(1);  // 46 characters
    return AnswerTo(request);
  };
  Start();
  AdvanceTo(9500);
  ASSERT_EQ(form->UpsConnected, 1);
  spoiled = true;
  AdvanceTo(12299);  // two unreadable answers, the third on its way
  EXPECT_EQ(form->UpsConnected, 1);
  EXPECT_EQ(form->UtilityFail, 0) << "nothing of them is taken";
  AdvanceTo(12300);
  EXPECT_EQ(form->UpsConnected, 0);
  EXPECT_EQ(form->FoundLink, 0);
  EXPECT_TRUE(form->TiPortScan->Enabled());

  // One good answer between unreadable ones keeps the link.
  spoiled = false;
  AdvanceTo(30000);
  ASSERT_EQ(form->UpsConnected, 1);
  int answers = 0;
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    if (request == "Q1\r" && ++answers % 3 != 0) return "(NAK\r";
    return AnswerTo(request);
  };
  AdvanceTo(60000);
  EXPECT_EQ(form->UpsConnected, 1);
  EXPECT_EQ(link.CallsOf("ConnectUsb").size(), 2u);
}

// A unit that echoes every request before its answer: the echo is no answer,
// and the cycle stays in step with the answers.
TEST_F(ScanTest, AnEchoingUnitIsPolledInStep) {
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    if (link.linkKind != LinkKind::Serial || link.portName != "COM1") return std::nullopt;
    link.DeliverLater(request, 100);
    return AnswerTo(request);
  };
  Start();
  AdvanceTo(40000);
  EXPECT_EQ(form->FoundLink, 1);
  EXPECT_EQ(form->UpsConnected, 1);
  EXPECT_EQ(form->Manufacturer, "MEGATEC");
  EXPECT_DOUBLE_EQ(form->BatteryFullVoltage, 13.6);
  EXPECT_EQ(form->LoadPercent, 29);
  EXPECT_EQ(link.CallsOf("ConnectUsb").size(), 1u) << "never lost";
}

TEST_F(ScanTest, StatusPollCountSurvivesAReconnection) {
  UpsOn("COM1");
  Start();
  AdvanceTo(14500);  // I at 6 s, F at 7 s, seven Q1 from 8 s to 14 s
  ASSERT_EQ(StatusPollCount, 7);
  plugged = false;
  AdvanceTo(17500);  // lost at 17 s
  ASSERT_EQ(form->UpsConnected, 0);
  plugged = true;
  AdvanceTo(40000);
  EXPECT_EQ(form->FoundLink, 1);
  const auto sleeps = platform.clock.sleeps;
  ASSERT_EQ(sleeps.size(), 2u);
  // Probe at 20 s, found at 21 s, hand-over from 22 s: polls from 23 s.
  auto polls = QueriesFrom(23000);
  polls.resize(6);
  EXPECT_EQ(polls, (std::vector<std::string>{"I\r", "F\r", "Q1\r", "Q1\r", "Q1\r", "I\r"}));
}

// Switching ports keeps MissedPolls: with no UPS on the new port the link is
// lost at the third tick after the switch, or at the second when a poll was
// still unanswered at the switch.
struct PortSwitchRow {
  const char* name;
  std::int64_t unplugAt, switchAt;
  std::int32_t missedAtSwitch;
  std::vector<std::string> pollsUntilLoss;
};

void PrintTo(const PortSwitchRow& row, std::ostream* out) { *out << row.name; }

class PortSwitchTest : public ProtocolTest, public ::testing::WithParamInterface<PortSwitchRow> {};

TEST_P(PortSwitchTest, ChoosingAnotherPortWhilePollingPollsThereUntilTheLinkIsLost) {
  const auto& row = GetParam();
  UpsOn("COM1");
  Start();
  AdvanceTo(row.unplugAt);  // polling since 6 s, every answer in
  plugged = false;
  AdvanceTo(row.switchAt);
  ASSERT_EQ(form->UpsConnected, 1);
  ASSERT_EQ(form->MissedPolls, row.missedAtSwitch);
  form->SelectSerialPort(3);
  EXPECT_EQ(link.portName, "COM3");
  EXPECT_EQ(form->QueryStep, TMegaDataForm::Query::Identity);
  std::vector<std::string> ports;
  for (const auto& call : link.calls)
    if (call.atMs == row.switchAt) ports.push_back(call.what);
  EXPECT_EQ(ports, (std::vector<std::string>{"CloseLink", "SetLinkKind 0", "SetPortName COM3", "OpenLink"}));
  const std::int64_t lossAt = row.switchAt + 1000 * static_cast<std::int64_t>(row.pollsUntilLoss.size());
  AdvanceTo(lossAt - 1);
  EXPECT_EQ(form->UpsConnected, 1);
  AdvanceTo(lossAt);
  EXPECT_EQ(form->UpsConnected, 0);
  EXPECT_FALSE(form->TiQueryCom->Enabled());
  EXPECT_EQ(QueriesFrom(row.switchAt + 1), row.pollsUntilLoss);
}

INSTANTIATE_TEST_SUITE_P(Switches, PortSwitchTest,
                         ::testing::Values(PortSwitchRow{"AllAnswered", 9500, 9500, 0, {"I\r", "I\r", "I\r"}},
                                           PortSwitchRow{"OnePollUnanswered", 9500, 10500, 1, {"I\r", "I\r"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device that answers "I" with something that is no identity gets a status
// probe on the same link; if that answer is a status the link is taken,
// otherwise the scan goes on with the next link. Silent ports get the status
// probe too.
struct WrongLengthRow {
  const char* name;
  const char* device;  // "USB" or the serial port
  bool secondAnswerRight;
  std::vector<std::string> probes;  // what the scan sends, up to the next link's first probe
  std::int32_t foundLink;
};

void PrintTo(const WrongLengthRow& row, std::ostream* out) { *out << row.name; }

class WrongLengthTest : public ProtocolTest, public ::testing::WithParamInterface<WrongLengthRow> {};

TEST_P(WrongLengthTest, OneMoreProbeOnTheSameLinkThenTheNextLink) {
  const auto& row = GetParam();
  const std::string device = row.device;
  link.usbDevicePresent = device == "USB";
  int answered = 0;
  std::vector<std::string> probes;
  link.responder = [&](const std::string& request) -> std::optional<std::string> {
    const std::string on = link.linkKind == LinkKind::UsbHid ? "USB" : link.portName;
    if (form->LinkPhase == TMegaDataForm::Phase::Probing) probes.push_back(std::to_string(Now()) + " " + on);
    const bool reachable = link.linkKind == LinkKind::UsbHid ? link.usbConnected : link.open;
    if (on != device || !reachable) return std::nullopt;
    if (answered++ == 0 || !row.secondAnswerRight) return IdentityAnswer().substr(1);  // 38 characters
    return AnswerTo(request);
  };
  Start();
  AdvanceTo(16500);
  auto expected = row.probes;
  if (row.secondAnswerRight) expected.pop_back();
  probes.resize(std::min(probes.size(), row.probes.size()));
  EXPECT_EQ(probes, expected);
  EXPECT_EQ(form->FoundLink, row.foundLink);
  EXPECT_EQ(form->UpsConnected, row.secondAnswerRight ? 1 : 0);
}

const std::vector<std::string> kUsbProbes = {"2000 USB", "3000 USB", "5000 COM1"};
const std::vector<std::string> kCom1Probes = {"3000 COM1", "4000 COM1", "5000 COM2"};
const std::vector<std::string> kCom2Probes = {"3000 COM1", "4000 COM1", "5000 COM2", "6000 COM2", "7000 COM3"};
const std::vector<std::string> kCom3Probes = {"3000 COM1", "4000 COM1", "5000 COM2", "6000 COM2",
                                              "7000 COM3", "8000 COM3", "9000 COM4"};
const std::vector<std::string> kCom4Probes = {"3000 COM1", "4000 COM1", "5000 COM2",  "6000 COM2", "7000 COM3",
                                              "8000 COM3", "9000 COM4", "10000 COM4", "15000 COM1"};

INSTANTIATE_TEST_SUITE_P(Links, WrongLengthTest,
                         ::testing::Values(WrongLengthRow{"UsbWrongTwice", "USB", false, kUsbProbes, 0},
                                           WrongLengthRow{"UsbRightSecond", "USB", true, kUsbProbes, 5},
                                           WrongLengthRow{"Com1WrongTwice", "COM1", false, kCom1Probes, 0},
                                           WrongLengthRow{"Com1RightSecond", "COM1", true, kCom1Probes, 1},
                                           WrongLengthRow{"Com2RightSecond", "COM2", true, kCom2Probes, 2},
                                           WrongLengthRow{"Com3WrongTwice", "COM3", false, kCom3Probes, 0},
                                           WrongLengthRow{"Com3RightSecond", "COM3", true, kCom3Probes, 3},
                                           WrongLengthRow{"Com4WrongTwice", "COM4", false, kCom4Probes, 0},
                                           WrongLengthRow{"Com4RightSecond", "COM4", true, kCom4Probes, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanTest, RestartScanDropsTheLinkAndScansFromUsb) {
  UpsOn("COM1");
  Start();
  AdvanceTo(9500);
  form->RestartScan();
  EXPECT_EQ(form->UpsConnected, 0);
  EXPECT_EQ(form->MissedPolls, 3);
  EXPECT_FALSE(form->TiQueryCom->Enabled());
  AdvanceTo(10500);
  EXPECT_EQ(link.CallsOf("ConnectUsb").back().atMs, 10500);
  AdvanceTo(30000);
  EXPECT_EQ(form->FoundLink, 1) << "the UPS on COM1 is found again";
  EXPECT_EQ(form->UpsConnected, 1);
}

// The protocol window is given the transport it talks through when it is made.
static_assert(!std::is_default_constructible_v<TMegaDataForm>);

}  // namespace
