#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "framework/application.h"
#include "monitor/forms/forms.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/main_form.h"
#include "monitor/shell/startup.h"
#include "tests/support/fake_transport.h"
#include "tests/support/test_platform.h"

// A UPS behind the fake transport: answers the three requests from its state
// and takes up the commands the monitor wrote (a 10-second test, the beeper).
struct ScriptedUps {
  bool standby = true;
  bool answersRatings = true;
  bool ignoresTests = false;
  double ratedVoltage = 230, ratedBattery = 12, input = 230, load = 45, battery = 13.6;
  bool utilityFail = false, batteryLow = false, boostBuck = false, fault = false, shutdown = false, beeper = true;
  std::int64_t testUntilMs = -1;
  std::size_t commandsSeen = 0;

  void TakeCommands(const testing_support::FakeTransport& t, std::int64_t nowMs) {
    auto calls = t.CallsOf("SendCommand");
    for (; commandsSeen < calls.size(); ++commandsSeen) {
      const std::string text = calls[commandsSeen].what.substr(std::string("SendCommand ").size());
      if (text == "T\r" && !ignoresTests) testUntilMs = calls[commandsSeen].atMs + 10000;
      if (text == "CT\r") testUntilMs = -1;
      if (text == "Q\r") beeper = !beeper;
    }
    if (testUntilMs >= 0 && nowMs >= testUntilMs) testUntilMs = -1;
  }

  std::optional<std::string> Answer(const std::string& request, bool testing) const {
    char text[96];
    if (request == "I\r") return std::string("#MAINSGUARD SIM  UPS-1000   V1.0      \r");
    if (request == "F\r") {
      if (!answersRatings) return std::string("(NAK\r");  // answered, but no ratings in it
      std::snprintf(text, sizeof text, "#%05.1f 004 %05.2f 50.0\r", ratedVoltage, ratedBattery);
      return std::string(text);
    }
    if (request == "Q1\r") {
      // Battery volts in four characters: "13.6" for a block, "2.05" per cell.
      std::snprintf(text, sizeof text, battery >= 10 ? "(%05.1f 140.0 229.0 %03d 50.0 %4.1f 25.0 "
                                                     : "(%05.1f 140.0 229.0 %03d 50.0 %4.2f 25.0 ",
                    input, static_cast<int>(load), battery);
      std::string flags;
      for (bool f : {utilityFail, batteryLow, boostBuck, fault, standby, testing, shutdown, beeper}) flags += f ? '1' : '0';
      return std::string(text) + flags + "\r";
    }
    return std::nullopt;
  }
};

// The main window and the protocol window over a fake transport, in virtual
// time, with a copy of the installation folder as the current folder.
class DisplayFixture : public ::testing::Test {
 protected:
  DisplayFixture() : cwd_(install_.path()), transport_(platform_.scheduler) {
    testing_support::CopyInstallation(install_.path());
    app_ = std::make_unique<framework::Application>("Mainsguard");
    app_->CreateForm(MainForm);
    protocol_ = std::make_unique<TMegaDataForm>(transport_);
    MegaDataForm = protocol_.get();
    transport_.responseDelayMs = 200;
    transport_.responder = [this](const std::string& request) -> std::optional<std::string> {
      if (!present) return std::nullopt;
      ups.TakeCommands(transport_, platform_.scheduler.NowMs());
      return ups.Answer(request, ups.testUntilMs >= 0);
    };
  }
  ~DisplayFixture() override {
    protocol_.reset();
    app_.reset();
    ClearFormReferences();
  }

  void Advance(std::int64_t ms) { platform_.Advance(ms); }
  // Until the refresh cycle shows the UPS as connected (and its ratings are in).
  void Connect() {
    for (int i = 0; i < 80 && MainForm->LaUPSConnect->Caption() != "UPS Connected"; ++i) Advance(250);
    ASSERT_EQ(MainForm->LaUPSConnect->Caption(), "UPS Connected");
  }
  // Lets the record reach a steady state (filters settle) after a change.
  void Settle(int seconds = 12) { Advance(seconds * 1000); }
  // The refresh cycle alone, on a record the test writes: the UPS is silent
  // and the protocol's timers are off, the link stays "connected".
  void FreezeProtocol() {
    MegaDataForm->TiQueryCom->SetEnabled(false);
    MegaDataForm->TiPortScan->SetEnabled(false);
    MegaDataForm->TiDelayWrite->SetEnabled(false);
    present = false;
    Advance(1000);  // answers already on their way arrive
  }
  // One refresh tick from now (the timer's phase is kept).
  void Tick() { Advance(500); }

  std::string Picture(const std::string& name) const { return install_.file("pictures/" + name); }
  std::string InstallDir() const { return install_.path(); }

  ScriptedUps ups;
  bool present = true;
  testing_support::MessageRecorder messages;
  testing_support::TestPlatform platform_;

 private:
  testing_support::TempDir install_;
  testing_support::ScopedCurrentDir cwd_;

 protected:
  testing_support::FakeTransport transport_;
  std::unique_ptr<framework::Application> app_;
  std::unique_ptr<TMegaDataForm> protocol_;
};
