#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/application.h"
#include "monitor/display/indicator_animation.h"
#include "monitor/display/status_refresh.h"
#include "monitor/display/ups_control_panel.h"
#include "monitor/forms/forms.h"
#include "monitor/forms/startup.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/settings/pages/settings_pages.h"
#include "monitor/shell/main_form.h"
#include "monitor/shutdown/warning_dlg.h"
#include "tests/support/simulated_ups.h"
#include "tests/support/test_platform.h"

// The window's operations a test listens to, in the order they were called:
// "RaisePowerAlarm 1".
struct CallRecorder {
  std::vector<std::string> calls;
};

// The whole monitor (all ten windows, the real transport over a fake serial
// driver) against the in-process UPS simulator on COM1, in virtual time, with
// a copy of the installation folder as the current folder.
class DisplayFixture : public ::testing::Test {
 protected:
  static sim::UpsConfig StandardUps() {
    sim::UpsConfig c;
    c.loadPercent = 45;
    return c;
  }

  DisplayFixture() : cwd_(install_.path()), port_(platform_.serial.AddPort("COM1")) {
    testing_support::CopyInstallation(install_.path());
    simulator_ = std::make_unique<testing_support::SimulatedUps>(platform_.scheduler, port_, StandardUps());
    app_ = std::make_unique<framework::Application>("Mainsguard");
    CreateForms(*app_);
    // The alarms and countdown starts the behaviours ask for are carried out
    // and also recorded, so that a test reads them in the order they came.
    auto& raise = MainForm->Refresh->Wiring().RaisePowerAlarm;
    raise = [this, next = raise](PowerEvent kind) {
      recorded.calls.push_back("RaisePowerAlarm " + std::to_string(static_cast<int>(kind)));
      next(kind);
    };
    for (auto [call, name] :
         {std::pair{&StatusRefreshCycle::Calls::StartUtilityFaultCountdown, "StartUtilityFaultCountdown"},
          std::pair{&StatusRefreshCycle::Calls::TiUPFaultTimer, "TiUPFaultTimer"},
          std::pair{&StatusRefreshCycle::Calls::StartBatteryLowCountdown, "StartBatteryLowCountdown"}}) {
      Watch(MainForm->Refresh->Wiring().*call, name);
    }
    auto& apply = MainForm->Pages->Wiring();
    Watch(apply.StartUtilityFaultCountdown, "StartUtilityFaultCountdown");
    Watch(apply.TiUPFaultTimer, "TiUPFaultTimer");
    Watch(apply.StartBatteryLowCountdown, "StartBatteryLowCountdown");
  }
  void Watch(std::function<void()>& wired, const std::string& name) {
    wired = [this, name, next = wired] {
      recorded.calls.push_back(name);
      next();
    };
  }
  ~DisplayFixture() override {
    app_.reset();
    ClearFormReferences();
    simulator_.reset();
  }

  // A different UPS on the line (before the monitor has found the first).
  void ReplaceUps(const sim::UpsConfig& config) {
    simulator_.reset();  // the old one lets go of the port first
    simulator_ = std::make_unique<testing_support::SimulatedUps>(platform_.scheduler, port_, config);
  }
  sim::Ups& Ups() { return simulator_->ups(); }
  // The cable: out, nothing reaches the UPS or comes back; in again.
  void Unplug() { simulator_->line().SetCablePlugged(false); }
  void Plug() { simulator_->line().SetCablePlugged(true); }
  // What the monitor told the UPS beyond its polls, in order.
  std::vector<std::string> Commands() const { return simulator_->Commands(); }

  void Advance(std::int64_t ms) { platform_.Advance(ms); }
  // Until the refresh cycle shows the UPS as connected.
  void Connect() {
    for (int i = 0; i < 120 && MainForm->LaUPSConnect->Caption() != "UPS Connected"; ++i) Advance(250);
    ASSERT_EQ(MainForm->LaUPSConnect->Caption(), "UPS Connected");
  }
  // Lets the record reach a steady state (the noise filters settle).
  void Settle(int seconds = 12) { Advance(seconds * 1000); }
  // The refresh cycle alone, on a record the test writes: the protocol's
  // timers are off and the line is quiet, the link stays "connected".
  void FreezeProtocol() {
    MegaDataForm->TiQueryCom->SetEnabled(false);
    MegaDataForm->TiPortScan->SetEnabled(false);
    MegaDataForm->TiDelayWrite->SetEnabled(false);
    Unplug();
    Advance(1000);  // answers already on their way arrive
  }
  // The windows go as at the end of the program, the last made first.
  void DestroyWindows() {
    app_.reset();
    ClearFormReferences();
  }
  // One refresh tick from now (the timer keeps its phase).
  void Tick() { Advance(500); }

  std::string Picture(const std::string& name) const { return install_.file("pictures/" + name); }
  std::string Install() const { return install_.path(); }
  // The monitor ended and started again in the same installation folder.
  void RestartMonitor() {
    app_.reset();
    ClearFormReferences();
    std::filesystem::current_path(install_.path());
    app_ = std::make_unique<framework::Application>("Mainsguard");
    CreateForms(*app_);
  }

  testing_support::MessageRecorder messages;
  testing_support::TestPlatform platform_;
  CallRecorder recorded;

 private:
  testing_support::TempDir install_;
  testing_support::ScopedCurrentDir cwd_;
  testing_support::FakeSerialLine& port_;
  std::unique_ptr<testing_support::SimulatedUps> simulator_;
  std::unique_ptr<framework::Application> app_;
};
