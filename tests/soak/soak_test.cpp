// Days of power trouble in virtual time: the whole monitor against the
// in-process UPS, with random mains failures, brown-outs, low batteries, UPS
// faults, cable pulls, garbled answers and battery tests, Save Auto on and
// off, and the window now shown, now minimized. The promises the monitor
// makes are checked every 100 ms of virtual time. MG_SOAK_SEED picks the
// run (printed on failure), MG_SOAK_DAYS its length (1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/application.h"
#include "monitor/display/status_refresh.h"
#include "monitor/forms/forms.h"
#include "monitor/forms/startup.h"
#include "monitor/link/trans_form.h"
#include "monitor/protocol/mega_data_form.h"
#include "monitor/shell/main_form.h"
#include "monitor/shutdown/warning_dlg.h"
#include "sim/faults.h"
#include "tests/support/simulated_ups.h"
#include "tests/support/test_platform.h"

namespace {

constexpr std::int64_t kStepMs = 100;
constexpr std::int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;

std::int64_t EnvOr(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

const char* AcText(AcState s) { return s == AcState::Abnormal ? "Abnormal" : "Normal"; }

class SoakRun {
 public:
  explicit SoakRun(std::uint64_t seed) : rng_(seed), cwd_(install_.path()), port_(platform_.serial.AddPort("COM1")) {
    testing_support::CopyInstallation(install_.path());
    sim::UpsConfig ups;
    ups.loadPercent = 40;
    ups.speed = 20;  // a failure of minutes can drain the battery
    simulator_ = std::make_unique<testing_support::SimulatedUps>(platform_.scheduler, port_, ups);
    app_ = std::make_unique<framework::Application>("Mainsguard");
    CreateForms(*app_);
    auto& raise = MainForm->Refresh->Wiring().RaisePowerAlarm;
    raise = [this, next = raise](PowerEvent kind) {
      Alarmed(kind);
      next(kind);
    };
  }
  ~SoakRun() {
    app_.reset();
    ClearFormReferences();
    simulator_.reset();
  }

  void Run(std::int64_t lengthMs) {
    std::int64_t nextEvent = 30 * kSecond;
    while (Now() < lengthMs && !::testing::Test::HasFatalFailure()) {
      if (Now() >= nextEvent && !busy_) nextEvent = Now() + StartEvent();
      if (busy_ && Now() >= busyUntil_) EndEvent();
      platform_.Advance(kStepMs);
      Check();
      if (Now() == kHour) rssAfterHourKb = ResidentKb();
      if (failures_ > 20) break;  // enough to read
    }
    rssAtEndKb = ResidentKb();
  }

  std::int64_t Now() const { return platform_.scheduler.NowMs(); }
  std::vector<std::string> messages() const { return messages_.messages; }

  int failures_ = 0;
  long rssAfterHourKb = 0, rssAtEndKb = 0;
  int mainsFailures = 0, brownOuts = 0, lowBatteries = 0, upsFaults = 0, cablePulls = 0, garbled = 0, tests = 0,
      alarms = 0, minimizes = 0;

 private:
  template <class... Args>
  void Fail(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    ADD_FAILURE() << "at " << Now() / 1000.0 << " s: " << text << " (last event: " << lastEvent_ << ")";
    ++failures_;
  }

  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng_);
  }
  // Lengths spread over orders of magnitude, as real outages are.
  std::int64_t Span(std::int64_t low, std::int64_t high) {
    std::uniform_real_distribution<double> exponent(std::log(double(low)), std::log(double(high)));
    return static_cast<std::int64_t>(std::exp(exponent(rng_)));
  }
  sim::Ups& Ups() { return simulator_->ups(); }

  // Starts one trouble; returns the quiet time to wait after it began.
  std::int64_t StartEvent() {
    busy_ = true;
    switch (Between(0, 9)) {
      case 0:
      case 1:
        ++mainsFailures;
        lastEvent_ = "mains failure";
        Ups().SetMains(false);
        if (Between(0, 2) == 0) {
          ++lowBatteries;
          lastEvent_ = "mains failure with low battery";
          Ups().ForceBatteryLow();
        }
        end_ = [this] { Ups().SetMains(true); };
        busyUntil_ = Now() + Span(2 * kSecond, 20 * kMinute);
        break;
      case 2: {
        ++brownOuts;
        const bool low = Between(0, 1) == 0;
        lastEvent_ = low ? "brown-out (boost)" : "over-voltage (buck)";
        Ups().SetInputVoltage(low ? 195 : 255);
        end_ = [this] { Ups().SetInputVoltage(230); };
        busyUntil_ = Now() + Span(5 * kSecond, 30 * kMinute);
        break;
      }
      case 3:
        ++upsFaults;
        lastEvent_ = "UPS fault";
        Ups().SetFault(true);
        end_ = [this] { Ups().SetFault(false); };
        busyUntil_ = Now() + Span(2 * kSecond, 5 * kMinute);
        break;
      case 4:
        ++cablePulls;
        lastEvent_ = "cable pulled";
        simulator_->line().SetCablePlugged(false);
        end_ = [this] { simulator_->line().SetCablePlugged(true); };
        busyUntil_ = Now() + Span(1 * kSecond, 10 * kMinute);
        break;
      case 5: {
        ++garbled;
        lastEvent_ = "garbled answers";
        const sim::Fault kinds[] = {sim::Fault::Short, sim::Fault::Long, sim::Fault::Nul,  sim::Fault::Split,
                                    sim::Fault::Multi, sim::Fault::NoCr, sim::Fault::Silence};
        Ups().faults().Inject(kinds[Between(0, 6)], static_cast<int>(Between(1, 6)));
        end_ = [] {};
        busyUntil_ = Now() + 10 * kSecond;
        break;
      }
      case 6:
        ++tests;
        lastEvent_ = "ten-second battery test";
        MainForm->RBTest10Click();
        MainForm->BuBatteryTestRunClick();
        end_ = [] {};
        busyUntil_ = Now() + 30 * kSecond;
        break;
      case 7:
        lastEvent_ = "Save Auto switched";
        MainForm->Settings.SaveAuto = !MainForm->Settings.SaveAuto;
        end_ = [] {};
        busyUntil_ = Now();
        break;
      default: {
        const bool minimize = MainForm->GetWindowState() != framework::WindowState::Minimized;
        if (minimize) ++minimizes;
        lastEvent_ = minimize ? "window minimized" : "window restored";
        MainForm->SetWindowState(minimize ? framework::WindowState::Minimized : framework::WindowState::Normal);
        end_ = [] {};
        busyUntil_ = Now();
        break;
      }
    }
    return Span(10 * kSecond, 2 * kHour);
  }

  void EndEvent() {
    busy_ = false;
    end_();
    lastEvent_ += " (over)";
  }

  void Alarmed(PowerEvent kind) {
    ++alarms;
    if (kind == PowerEvent::UtilityFailure) {
      if (MegaDataForm->UtilityFail != 1) Fail("a mains-failure alarm without a mains failure in the record");
      failureSeenAt_ = -1;
    }
  }

  void Check() {
    const TMegaDataForm& record = *MegaDataForm;
    const bool connected = record.UpsConnected == 1;
    const std::int64_t now = Now();
    if (!connected) lastDisconnectedAt_ = now;

    // Every mains failure the record shows raises its alarm within two
    // refresh ticks, while the link stays up.
    const bool failed = connected && record.UtilityFail == 1;
    if (failed && !recordFailed_) failureSeenAt_ = now;
    if (!connected) failureSeenAt_ = -1;
    recordFailed_ = failed;
    if (failureSeenAt_ >= 0 && now - failureSeenAt_ > 2 * 500 + kStepMs) {
      Fail("mains failure in the record for %lld ms without its alarm", static_cast<long long>(now - failureSeenAt_));
      failureSeenAt_ = -1;
    }
    // A countdown runs only while the link is up and the mains is out, and
    // only with Save Auto on; the refresh tick that sees the change stops it.
    const bool countdown = MainForm->TiUPFault->Enabled() || MainForm->TiBatteryLow->Enabled();
    const bool mainsOut = connected && record.UtilityFail == 1;
    if (countdown && !mainsOut) {
      if (countdownWrongSince_ < 0) countdownWrongSince_ = now;
      if (now - countdownWrongSince_ > 500 + kStepMs) {
        Fail("a countdown runs with the %s", connected ? "mains back" : "link lost");
        countdownWrongSince_ = -1;
      }
    } else {
      countdownWrongSince_ = -1;
    }

    // While connected, the window shows no state older than three ticks.
    const IndicatorCodes truth = DecideIndicatorCodes(record);
    const bool shownRight = MainForm->LaACStatus->Caption() == AcText(truth.AcStatusState);
    if (connected && now - lastDisconnectedAt_ > 3 * 500 && !shownRight) {
      if (staleSince_ < 0) staleSince_ = now;
      if (now - staleSince_ > 3 * 500) {
        Fail("the window shows the mains as %s, the record says %s", MainForm->LaACStatus->Caption().c_str(),
             AcText(truth.AcStatusState));
        staleSince_ = -1;
      }
    } else {
      staleSince_ = -1;
    }

    // Bounded whatever the line sends.
    if (RxText.size() > kRxTextLimit) Fail("receive buffer at %zu bytes", RxText.size());
  }

  std::mt19937_64 rng_;
  testing_support::MessageRecorder messages_;
  testing_support::TestPlatform platform_;
  testing_support::TempDir install_;
  testing_support::ScopedCurrentDir cwd_;
  testing_support::FakeSerialLine& port_;
  std::unique_ptr<testing_support::SimulatedUps> simulator_;
  std::unique_ptr<framework::Application> app_;

  bool busy_ = false;
  std::int64_t busyUntil_ = 0;
  std::function<void()> end_;
  std::string lastEvent_ = "none yet";
  bool recordFailed_ = false;
  std::int64_t failureSeenAt_ = -1, countdownWrongSince_ = -1, staleSince_ = -1, lastDisconnectedAt_ = 0;
};

}  // namespace

TEST(Soak, DaysOfPowerTroubleKeepEveryPromise) {
  const auto seed = static_cast<std::uint64_t>(EnvOr("MG_SOAK_SEED", 20261213));
  const std::int64_t days = EnvOr("MG_SOAK_DAYS", 1);
  SCOPED_TRACE("MG_SOAK_SEED=" + std::to_string(seed) + " MG_SOAK_DAYS=" + std::to_string(days));
  SoakRun run(seed);
  run.Run(days * kDay);
  std::printf(
      "soak seed %llu, %lld simulated days: %d mains failures (%d with low battery), %d brown-outs, %d UPS faults, "
      "%d cable pulls, %d bursts of garbled answers, %d battery tests, %d minimizes, %d alarms; resident memory "
      "%ld kB after an hour, %ld kB at the end\n",
      static_cast<unsigned long long>(seed), static_cast<long long>(days), run.mainsFailures, run.lowBatteries,
      run.brownOuts, run.upsFaults, run.cablePulls, run.garbled, run.tests, run.minimizes, run.alarms,
      run.rssAfterHourKb, run.rssAtEndKb);
  EXPECT_GT(run.mainsFailures, 0);
  EXPECT_EQ(run.messages(), std::vector<std::string>{});
  // What the monitor keeps of the line stays bounded however long it runs.
  // (Resident memory is printed above; in this process it also holds the test
  // fakes' records of every request, so it is a figure to read, not a rule.)
  EXPECT_LE(TransForm->Memo1->Lines().size(), 100u);
  EXPECT_LE(TransForm->Memo2->Lines().size(), 100u);
}
