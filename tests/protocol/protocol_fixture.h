#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/protocol/mega_data_form.h"
#include "tests/support/fake_transport.h"
#include "tests/support/test_platform.h"

namespace protocol_test {

inline std::string Padded(const std::string& text, std::size_t width) {
  std::string padded = text;
  padded.resize(width, ' ');
  return padded;
}

inline std::string Identity(const std::string& manufacturer, const std::string& model, const std::string& version) {
  return "#" + Padded(manufacturer, 15) + " " + Padded(model, 10) + " " + Padded(version, 10) + "\r";
}
// Well-formed answers of a 12 V standby UPS.
inline std::string IdentityAnswer() { return Identity("MEGATEC", "UPS-1000", "V2.1"); }
inline std::string RatingsAnswer() { return "#230.0 004 12.00 50.0\r"; }
inline std::string StatusAnswer(int load = 30, double battery = 13.6, const std::string& flags = "00001001") {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "(230.0 140.0 229.0 %03d 50.0 %4.1f 25.0 ", load, battery);
  return numbers + flags + "\r";
}
inline std::optional<std::string> AnswerTo(const std::string& request) {
  if (request == "I\r") return IdentityAnswer();
  if (request == "F\r") return RatingsAnswer();
  if (request == "Q1\r") return StatusAnswer();
  return std::nullopt;
}

// Every field of the record, for "nothing changed" comparisons with readable diffs.
inline std::vector<std::string> Dump(const TBaseDataForm& r) {
  auto num = [](const char* name, double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%s=%.17g", name, v);
    return std::string(text);
  };
  return {"ModelName=" + r.ModelName,
          "Version=" + r.Version,
          "Manufacturer=" + r.Manufacturer,
          num("BatteryVoltage", r.BatteryVoltage),
          num("BatteryFullVoltage", r.BatteryFullVoltage),
          num("BatteryEmptyVoltage", r.BatteryEmptyVoltage),
          num("RatedBatteryVoltage", r.RatedBatteryVoltage),
          num("InputVoltage", r.InputVoltage),
          num("InputFaultVoltage", r.InputFaultVoltage),
          num("OutputVoltage", r.OutputVoltage),
          num("InputFrequency", r.InputFrequency),
          num("LoadPercent", r.LoadPercent),
          num("RatedVoltage", r.RatedVoltage),
          num("RatedCurrent", r.RatedCurrent),
          num("RatedFrequency", r.RatedFrequency),
          num("Temperature", r.Temperature),
          "Flags=" + std::to_string(r.UtilityFail) + std::to_string(r.BatteryLow) + std::to_string(r.BoostBuckActive) +
              std::to_string(r.UpsFault) + std::to_string(r.StandbyType) + std::to_string(r.TestInProgress) +
              std::to_string(r.ShutdownActive) + std::to_string(r.BeeperOn),
          "UpsTypeText=" + r.UpsTypeText,
          "UpsConnected=" + std::to_string(r.UpsConnected)};
}

// Equal numbers, "not available" counting as equal to itself.
inline void ExpectSameNumber(double actual, double expected) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << actual;
  else
    EXPECT_DOUBLE_EQ(actual, expected);
}

// What must hold of the record whatever the UPS sent.
inline void ExpectConsistent(const TBaseDataForm& r) {
  for (const auto* text : {&r.Manufacturer, &r.ModelName, &r.Version}) {
    for (char c : *text) {
      const auto code = static_cast<unsigned char>(c);
      EXPECT_TRUE(code != 0 && code < 128) << "byte " << int(code) << " in '" << *text << "'";
    }
    if (!text->empty()) {
      EXPECT_GT(static_cast<unsigned char>(text->front()), 32) << "'" << *text << "'";
      EXPECT_GT(static_cast<unsigned char>(text->back()), 32) << "'" << *text << "'";
    }
  }
  EXPECT_LE(r.Manufacturer.size(), 15u);
  EXPECT_LE(r.ModelName.size(), 10u);
  EXPECT_LE(r.Version.size(), 10u);
  for (auto flag : {r.UtilityFail, r.BatteryLow, r.BoostBuckActive, r.UpsFault, r.StandbyType, r.TestInProgress,
                    r.ShutdownActive, r.BeeperOn})
    EXPECT_LE(flag, 1);
  if (!r.UpsTypeText.empty()) {
    EXPECT_EQ(r.UpsTypeText, r.StandbyType ? "Standby" : "On Line");
  }
  const double v = r.RatedBatteryVoltage;
  if (v > 0 && v < 999) {
    EXPECT_DOUBLE_EQ(r.BatteryEmptyVoltage, v * 5 / 6);
    EXPECT_DOUBLE_EQ(r.BatteryFullVoltage, r.BatteryEmptyVoltage * 1.36);
  } else {
    EXPECT_EQ(v, 0.0);
    const bool initial = r.BatteryEmptyVoltage == 0.0 && r.BatteryFullVoltage == 0.0;
    const bool sentinels = r.BatteryEmptyVoltage == -2.0 && r.BatteryFullVoltage == -4.0;
    EXPECT_TRUE(initial || sentinels) << r.BatteryEmptyVoltage << " " << r.BatteryFullVoltage;
  }
  if (Available(r.RatedVoltage)) {
    EXPECT_GE(r.RatedVoltage, 0.0);
  }
  if (Available(r.LoadPercent)) {
    EXPECT_EQ(r.LoadPercent, static_cast<double>(static_cast<std::int64_t>(r.LoadPercent)));
  }
  EXPECT_TRUE(r.UpsConnected == 0 || r.UpsConnected == 1);
}

// Virtual time, a fake link and the protocol window on it. The window is
// made by Start() so that a test can script the link first. The protocol's
// program-wide variables (poll count, scan state) are never
// reset, so each case relies on running in a process of its own, as ctest
// runs them.
class ProtocolTest : public ::testing::Test {
 protected:
  testing_support::TestPlatform platform;
  testing_support::FakeTransport link{platform.scheduler};
  std::unique_ptr<TMegaDataForm> form;

  void Start() { form = std::make_unique<TMegaDataForm>(link); }
  void AdvanceTo(std::int64_t ms) { platform.scheduler.AdvanceTo(ms); }
  std::int64_t Now() const { return platform.scheduler.NowMs(); }

  // A UPS on a serial port that answers every request after 300 ms while
  // `plugged` is true.
  bool plugged = true;
  void UpsOn(const std::string& port) {
    link.responder = [this, port](const std::string& request) -> std::optional<std::string> {
      if (!plugged || link.linkKind != LinkKind::Serial || !link.open || link.portName != port) return std::nullopt;
      return AnswerTo(request);
    };
  }

  // Queries sent at or after a time, in order.
  std::vector<std::string> QueriesFrom(std::int64_t ms) const {
    std::vector<std::string> texts;
    for (const auto& call : link.CallsOf("SendQuery "))
      if (call.atMs >= ms) texts.push_back(call.what.substr(10));
    return texts;
  }
};

}  // namespace protocol_test
