// Days of power trouble in virtual time: the whole monitor against the
// in-process UPS, with random mains failures (long enough, often, for the
// countdown to run out), brown-outs, low batteries, UPS faults, cable pulls,
// garbled answers and battery tests, the automatic shutdown and the alarm
// switched on and off on the settings pages, the pop-up closed now and then
// and the window now shown, now minimized. A shutdown that runs to its end
// powers the computer off through the fake; the computer comes back once the
// UPS gives power again and a fresh monitor starts over the same installation
// folder; so does it when the battery runs out first. The promises the monitor makes are checked every 100 ms of
// virtual time. MG_SOAK_SEED picks the run (printed on failure), MG_SOAK_DAYS its length (1).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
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
#include "monitor/settings/pages/settings_pages.h"
#include "monitor/shell/main_form.h"
#include "monitor/shutdown/shutdown_countdowns.h"
#include "monitor/shutdown/warning_dlg.h"
#include "sim/faults.h"
#include "tests/support/simulated_ups.h"
#include "tests/support/test_platform.h"

namespace {

constexpr std::int64_t kStepMs = 100;
constexpr std::int64_t kTickMs = 500;       // the status refresh
constexpr std::int64_t kCountdownMs = 330;  // a countdown's tick
constexpr std::int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;
// From the power-off to the monitor starting again once the UPS gives power.
constexpr std::int64_t kBootMs = 30 * kSecond;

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

// The captions the four indicators show for a record, as the user reads them.
std::vector<std::string> CaptionsFor(const IndicatorCodes& codes) {
  auto mode = [](UpsMode m) {
    switch (m) {
      case UpsMode::Normal:
        return "Normal";
      case UpsMode::Bypass:
        return "Bypass";
      case UpsMode::Boost:
        return "Boost";
      case UpsMode::Buck:
        return "Buck";
      case UpsMode::Battery:
        return "Battery";
    }
    return "?";
  };
  auto status = [](UpsStatus s) {
    switch (s) {
      case UpsStatus::Normal:
        return "Normal";
      case UpsStatus::Testing:
        return "Testing";
      case UpsStatus::Fault:
        return "Fault";
      case UpsStatus::Shutdown:
        return "Shutdown";
    }
    return "?";
  };
  return {mode(codes.UpsModeState), status(codes.UpsStatusState),
          codes.BatteryStatusState == BatteryState::Empty ? "Empty" : "Normal",
          codes.AcStatusState == AcState::Abnormal ? "Abnormal" : "Normal"};
}

std::vector<std::string> ShownCaptions() {
  return {MainForm->LaUpsMode->Caption(), MainForm->LaUpsStatus->Caption(), MainForm->LaBatteryStatus->Caption(),
          MainForm->LaACStatus->Caption()};
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::int64_t MinutesMs(double minutes) { return std::llround(minutes * kMinute); }

class SoakRun {
 public:
  explicit SoakRun(std::uint64_t seed) : rng_(seed), cwd_(install_.path()), port_(platform_.serial.AddPort("COM1")) {
    testing_support::CopyInstallation(install_.path());
    sim::UpsConfig ups;
    ups.loadPercent = 40;
    // Real time for the battery: 15 minutes from full at this load, a little
    // under two from the low mark, four hours to charge again.
    ups.speed = 1;
    simulator_ = std::make_unique<testing_support::SimulatedUps>(platform_.scheduler, port_, ups);
    StartMonitor();
  }
  ~SoakRun() {
    StopMonitor();
    simulator_.reset();
  }

  void Run(std::int64_t lengthMs) {
    std::int64_t nextEvent = 30 * kSecond;
    while (Now() < lengthMs && !::testing::Test::HasFatalFailure()) {
      // Trouble comes one at a time, and only to a running computer.
      if (Now() >= nextEvent && !busy_ && Running()) nextEvent = Now() + StartEvent();
      if (busy_ && Now() >= busyUntil_) EndEvent();
      if (pullAt_ >= 0 && Now() >= pullAt_) {
        simulator_->line().SetCablePlugged(false);
        pullAt_ = -1;
      } else if (plugAt_ >= 0 && pullAt_ < 0 && Now() >= plugAt_) {
        simulator_->line().SetCablePlugged(true);
        plugAt_ = -1;
      }
      platform_.Advance(kStepMs);
      if (app_ && !Ups().OutputOn())
        PowerLost();
      else if (shutdownStartedAt_ >= 0)
        FollowShutdown();
      else if (app_)
        Check();
      else
        BootWhenPowered();
      // The fakes' records of every request are the test's, not the monitor's:
      // forgotten as they go, so that resident memory shows the monitor's.
      if (Now() >= nextDrain_ && shutdownStartedAt_ < 0) {
        Drain();
        nextDrain_ = Now() + kMinute;
      }
      // Resident memory while a monitor runs: after the first hour, and last.
      if (Running() && Now() >= kHour && Now() >= nextResidentCheck_) {
        (rssAfterHourKb == 0 ? rssAfterHourKb : rssAtEndKb) = ResidentKb();
        nextResidentCheck_ = Now() + kMinute;
      }
      if (failures_ > 20) break;  // enough to read
    }
  }

  std::int64_t Now() const { return platform_.scheduler.NowMs(); }
  std::vector<std::string> messages() const { return messages_.messages; }

  int failures_ = 0;
  long rssAfterHourKb = 0, rssAtEndKb = 0;
  int mainsFailures = 0, failuresWithSaveAutoOff = 0, brownOuts = 0, lowBatteries = 0, upsFaults = 0, cablePulls = 0,
      garbled = 0, tests = 0, alarms = 0, popupsShown = 0, minimizes = 0, settingChanges = 0, countdowns = 0,
      shutdowns = 0, batteryLowShutdowns = 0, switchOffCommands = 0, powerLosses = 0, restarts = 0;
  std::size_t largestMemo = 0;

 private:
  template <class... Args>
  void Fail(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    ADD_FAILURE() << "at " << Now() / 1000.0 << " s: " << text << " (last event: " << lastEvent_ << ")";
    ++failures_;
  }

  bool Running() const { return app_ && shutdownStartedAt_ < 0; }

  // ---- The computer: the monitor starts with it and ends with its shutdown.

  void StartMonitor() {
    app_ = std::make_unique<framework::Application>("Mainsguard");
    CreateForms(*app_);
    auto& refresh = MainForm->Refresh->Wiring();
    refresh.RaisePowerAlarm = [this, next = refresh.RaisePowerAlarm](PowerEvent kind) { Alarmed(kind, next); };
    // Countdowns start from the status refresh and from Apply on the first settings page.
    auto& apply = MainForm->Pages->Wiring();
    WatchStart(refresh.StartUtilityFaultCountdown, true);
    WatchStart(refresh.StartBatteryLowCountdown, false);
    WatchStart(apply.StartUtilityFaultCountdown, true);
    WatchStart(apply.StartBatteryLowCountdown, false);
    auto& sequence = MainForm->Countdowns->Wiring();
    sequence.BeginClosing = [this, next = sequence.BeginClosing] {
      ShutdownStarted();
      next();
    };
    // What this run knows of the last monitor means nothing to the new one.
    failureAlarmed_ = false;
    failureSeenAt_ = countdownWrongSince_ = staleSince_ = ufDeadline_ = blDeadline_ = -1;
    lastDisconnectedAt_ = Now();
  }

  void StopMonitor() {
    app_.reset();
    ClearFormReferences();
  }

  // Powered again: the UPS gives power from the mains and no switch-off of its
  // own is pending.
  void BootWhenPowered() {
    sim::Ups& ups = Ups();
    if (Now() - poweredOffAt_ < kBootMs || !ups.OutputOn() || ups.OnBattery() || ups.Flags().shutdownActive) return;
    ++restarts;
    StartMonitor();
  }

  void Drain() {
    simulator_->ClearRequests();
    port_.ClearWritten();
    platform_.clock.sleeps.clear();
    platform_.windows.lookups.clear();
    platform_.windows.actions.clear();
    // Virtual time runs the timers but not the toolkit's event loop: what the
    // loop would deliver (a blinking pop-up posts an update each time its
    // picture shows) is delivered here, or it piles up for as long as the
    // window lives.
    QCoreApplication::sendPostedEvents();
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

  // ---- Trouble

  // Starts one trouble; returns the quiet time to wait after it began.
  std::int64_t StartEvent() {
    busy_ = true;
    switch (Between(0, 10)) {
      case 0:
      case 1:
      case 2:
        ++mainsFailures;
        if (!MainForm->Settings.SaveAuto) ++failuresWithSaveAutoOff;
        lastEvent_ = "mains failure";
        Ups().SetMains(false);
        if (Between(0, 2) == 0) {
          ++lowBatteries;
          lastEvent_ = "mains failure with low battery";
          Ups().ForceBatteryLow();
        }
        // A third of them outlast the delivered two-minute countdown.
        busyUntil_ = Now() + Span(2 * kSecond, 20 * kMinute);
        // Now and then the cable is pulled on top, for a while in the middle.
        if (Between(0, 3) == 0) {
          ++cablePulls;
          lastEvent_ += ", cable pulled meanwhile";
          pullAt_ = Between(Now(), busyUntil_);
          plugAt_ = Between(pullAt_, busyUntil_);
        }
        end_ = [this] {
          Ups().SetMains(true);
          simulator_->line().SetCablePlugged(true);
          pullAt_ = plugAt_ = -1;
        };
        break;
      case 3: {
        ++brownOuts;
        const bool low = Between(0, 1) == 0;
        lastEvent_ = low ? "brown-out (boost)" : "over-voltage (buck)";
        Ups().SetInputVoltage(low ? 195 : 255);
        end_ = [this] { Ups().SetInputVoltage(230); };
        busyUntil_ = Now() + Span(5 * kSecond, 30 * kMinute);
        break;
      }
      case 4:
        ++upsFaults;
        lastEvent_ = "UPS fault";
        Ups().SetFault(true);
        end_ = [this] { Ups().SetFault(false); };
        busyUntil_ = Now() + Span(2 * kSecond, 5 * kMinute);
        break;
      case 5:
        ++cablePulls;
        lastEvent_ = "cable pulled";
        simulator_->line().SetCablePlugged(false);
        end_ = [this] { simulator_->line().SetCablePlugged(true); };
        busyUntil_ = Now() + Span(1 * kSecond, 10 * kMinute);
        break;
      case 6: {
        ++garbled;
        lastEvent_ = "garbled answers";
        const sim::Fault kinds[] = {sim::Fault::Short, sim::Fault::Long, sim::Fault::Nul,    sim::Fault::Split,
                                    sim::Fault::Multi, sim::Fault::NoCr, sim::Fault::Silence};
        Ups().faults().Inject(kinds[Between(0, 6)], static_cast<int>(Between(1, 6)));
        end_ = [] {};
        busyUntil_ = Now() + 10 * kSecond;
        break;
      }
      case 7:
        ++tests;
        lastEvent_ = "ten-second battery test";
        MainForm->RBTest10Click();
        MainForm->BuBatteryTestRunClick();
        end_ = [] {};
        busyUntil_ = Now() + 30 * kSecond;
        break;
      case 8:
      case 9:
        ChangeSettings();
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

  // As the user does it, on the settings pages and saved with Apply, so the
  // choice outlives a restart: the automatic shutdown (with or without the
  // UPS switch-off), mostly on, or the utility-failure pop-up, mostly on.
  void ChangeSettings() {
    ++settingChanges;
    if (Between(0, 3) == 0) {
      const bool on = Between(0, 3) != 0;
      MainForm->SBSettingP2Click();
      if (MainForm->Settings.ShowUtilityFaultDialog != on) MainForm->ShUFMouseUp();
      MainForm->BuSettingP2ApplyClick();
      lastEvent_ = on ? "utility-failure pop-up switched on" : "utility-failure pop-up switched off";
      if (MainForm->Settings.ShowUtilityFaultDialog != on) Fail("Apply on page 2 did not take the switch");
      return;
    }
    const int choice = static_cast<int>(Between(0, 3));  // 0: off, 1: on without the UPS, else on with it
    MainForm->SBSettingP1Click();
    if (choice == 0) {
      MainForm->ShSANMouseUp();
    } else {
      MainForm->ShSAYMouseUp();
      if (choice == 1)
        MainForm->ShSUNMouseUp();
      else
        MainForm->ShSUYMouseUp();
    }
    MainForm->BuSettingP1ApplyClick();
    lastEvent_ = choice == 0 ? "Save Auto off" : choice == 1 ? "Save Auto on, UPS stays on" : "Save Auto and UPS on";
    if (MainForm->Settings.SaveAuto != (choice != 0) || MainForm->Settings.ShutdownUPS != (choice >= 2))
      Fail("Apply on page 1 did not take choice %d: Save Auto %d, Shutdown UPS %d", choice, MainForm->Settings.SaveAuto,
           MainForm->Settings.ShutdownUPS);
  }

  void EndEvent() {
    busy_ = false;
    end_();
    lastEvent_ += " (over)";
    // The user closes the pop-up, now and then.
    if (Running() && WarningDlg->Visible() && Between(0, 1) == 0) WarningDlg->Image5Click();
  }

  // ---- The hooks on the window's operations

  void Alarmed(PowerEvent kind, const std::function<void(PowerEvent)>& next) {
    ++alarms;
    const bool wasVisible = WarningDlg->Visible();
    next(kind);
    if (kind != PowerEvent::UtilityFailure) return;
    if (MegaDataForm->UtilityFail != 1) Fail("a mains-failure alarm without a mains failure in the record");
    failureAlarmed_ = true;
    if (MainForm->Settings.ShowUtilityFaultDialog) {
      ++popupsShown;
      if (!WarningDlg->Visible()) Fail("a mains-failure alarm switched on shows no pop-up");
    } else if (WarningDlg->Visible() != wasVisible) {
      Fail("a mains-failure alarm switched off changed the pop-up");
    }
  }

  // A countdown that starts has its zero at its full time from now.
  void WatchStart(std::function<void()>& wired, bool utility) {
    wired = [this, utility, next = wired] {
      const double batteryLowStart = MainForm->Countdowns->BatteryLowStart;
      next();
      if (utility) {
        ++countdowns;
        ufDeadline_ = Now() + MinutesMs(MainForm->Settings.UtilityFaultShutdownTime);
      } else if (MainForm->Countdowns->BatteryLowStart != batteryLowStart) {
        // The battery-low countdown took over (or started again).
        blDeadline_ = Now() + MinutesMs(MainForm->Settings.BatteryLowShutdownTime);
      }
    };
  }

  // The soonest zero of the countdowns running, -1 for none.
  std::int64_t Deadline() const {
    if (ufDeadline_ < 0) return blDeadline_;
    if (blDeadline_ < 0) return ufDeadline_;
    return std::min(ufDeadline_, blDeadline_);
  }

  void ShutdownStarted() {
    const std::int64_t deadline = Deadline();
    if (deadline < 0)
      Fail("the shutdown started with no countdown running");
    else if (Now() < deadline)
      Fail("the shutdown started %lld ms before its countdown reached zero", static_cast<long long>(deadline - Now()));
    if (!MainForm->Settings.SaveAuto) Fail("the shutdown started with Save Auto off");
    if (deadline >= 0 && deadline == blDeadline_) ++batteryLowShutdowns;
    shutdownStartedAt_ = Now();
    cableOutInShutdown_ = !simulator_->line().CablePlugged();
    shutdownUps_ = MainForm->Settings.ShutdownUPS;
    requestsBefore_ = simulator_->requests().size();
    powerOffsBefore_ = platform_.power.powerOffs;
    lastEvent_ += " / shutdown";
  }

  // From the start of the shutdown sequence to the program's end.
  void FollowShutdown() {
    if (!simulator_->line().CablePlugged()) cableOutInShutdown_ = true;
    if (!app_->Terminated()) {
      if (Now() - shutdownStartedAt_ > 10 * kMinute) {
        Fail("the shutdown has not ended after ten minutes");
        EndOfComputer();
      }
      return;
    }
    ++shutdowns;
    if (platform_.power.powerOffs != powerOffsBefore_ + 1)
      Fail("%d power-offs requested at the end of the shutdown", platform_.power.powerOffs - powerOffsBefore_);
    if (MainForm->Visible()) Fail("the program ended with its window shown");
    const auto& requests = simulator_->requests();
    int switchOffs = 0;
    for (std::size_t i = requestsBefore_; i < requests.size(); ++i)
      if (requests[i].size() > 1 && requests[i][0] == 'S') ++switchOffs;
    switchOffCommands += switchOffs;
    if (switchOffs != (shutdownUps_ ? 1 : 0))
      Fail("%d switch-off commands on the line with Shutdown UPS %s", switchOffs, shutdownUps_ ? "on" : "off");
    // A UPS still awake and on the cable took the command: its switch-off is
    // pending. (A command into a pulled cable is lost, and nothing waits for it.)
    if (shutdownUps_ && !cableOutInShutdown_ && !Ups().Asleep() && !Ups().Flags().shutdownActive)
      Fail("the UPS was not told to switch its output off");
    EndOfComputer();
  }

  // The battery ran out first: the computer goes dark whatever the monitor was doing.
  void PowerLost() {
    ++powerLosses;
    lastEvent_ += " / power lost";
    EndOfComputer();
  }

  void EndOfComputer() {
    StopMonitor();
    shutdownStartedAt_ = -1;
    poweredOffAt_ = Now();
  }

  // ---- The promises, every step while the monitor runs

  void Check() {
    const TMegaDataForm& record = *MegaDataForm;
    const bool connected = record.UpsConnected == 1;
    const std::int64_t now = Now();
    if (!connected) lastDisconnectedAt_ = now;

    // Every mains failure the record shows raises its alarm within two
    // refresh ticks, while the link stays up.
    // (The alarm may come in the same step as the answer, before this sees it.)
    const bool failed = connected && record.UtilityFail == 1;
    if (!failed) {
      failureSeenAt_ = -1;
      failureAlarmed_ = false;
    } else if (failureSeenAt_ < 0) {
      failureSeenAt_ = now;
    }
    if (failed && !failureAlarmed_ && now - failureSeenAt_ > 2 * kTickMs + kStepMs) {
      Fail("mains failure in the record for %lld ms without its alarm", static_cast<long long>(now - failureSeenAt_));
      failureAlarmed_ = true;
    }

    // A countdown runs only while the link is up and the mains is out, and
    // only with Save Auto on; the refresh tick that sees the change stops it.
    const bool ufRunning = MainForm->TiUPFault->Enabled(), blRunning = MainForm->TiBatteryLow->Enabled();
    if (!ufRunning) ufDeadline_ = -1;
    if (!blRunning) blDeadline_ = -1;
    const bool countdown = ufRunning || blRunning;
    if (countdown && !MainForm->Settings.SaveAuto) Fail("a countdown runs with Save Auto off");
    if (countdown && !failed) {
      if (countdownWrongSince_ < 0) countdownWrongSince_ = now;
      if (now - countdownWrongSince_ > kTickMs + kStepMs) {
        Fail("a countdown runs with the %s", connected ? "mains back" : "link lost");
        countdownWrongSince_ = -1;
      }
    } else {
      countdownWrongSince_ = -1;
    }
    // A countdown that reaches zero starts the shutdown at its next tick.
    const std::int64_t deadline = Deadline();
    if (countdown && deadline < 0) Fail("a countdown runs that was never started");
    if (deadline >= 0 && now > deadline + kCountdownMs + kStepMs) {
      Fail("a countdown reached zero %lld ms ago without starting the shutdown",
           static_cast<long long>(now - deadline));
      ufDeadline_ = blDeadline_ = -1;
    }

    // While connected, the window shows no state older than three ticks.
    const std::vector<std::string> truth = CaptionsFor(DecideIndicatorCodes(record));
    const std::vector<std::string> shown = ShownCaptions();
    if (connected && now - lastDisconnectedAt_ > 3 * kTickMs && shown != truth) {
      if (staleSince_ < 0) staleSince_ = now;
      if (now - staleSince_ > 3 * kTickMs) {
        Fail("the window shows %s, the record says %s", Joined(shown).c_str(), Joined(truth).c_str());
        staleSince_ = -1;
      }
    } else {
      staleSince_ = -1;
    }

    // Bounded whatever the line sends and however long the monitor runs.
    if (RxText.size() > kRxTextLimit) Fail("receive buffer at %zu bytes", RxText.size());
    largestMemo = std::max({largestMemo, TransForm->Memo1->Lines().size(), TransForm->Memo2->Lines().size()});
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
  std::int64_t busyUntil_ = 0, nextDrain_ = 0, nextResidentCheck_ = 0;
  std::int64_t pullAt_ = -1, plugAt_ = -1;  // a cable pull during a mains failure
  std::function<void()> end_;
  std::string lastEvent_ = "none yet";
  bool failureAlarmed_ = false;  // since the record last showed the mains present
  std::int64_t failureSeenAt_ = -1, countdownWrongSince_ = -1, staleSince_ = -1, lastDisconnectedAt_ = 0;
  // Where the running countdowns reach zero (virtual ms), -1 for none.
  std::int64_t ufDeadline_ = -1, blDeadline_ = -1;
  // The shutdown under way, and the computer it ended.
  std::int64_t shutdownStartedAt_ = -1, poweredOffAt_ = 0;
  bool shutdownUps_ = false, cableOutInShutdown_ = false;
  std::size_t requestsBefore_ = 0;
  int powerOffsBefore_ = 0;
};

}  // namespace

TEST(Soak, DaysOfPowerTroubleKeepEveryPromise) {
  // A day of this seed holds failures with Save Auto on and off, shutdowns
  // from both countdowns, with and without the UPS switch-off, power losses.
  const auto seed = static_cast<std::uint64_t>(EnvOr("MG_SOAK_SEED", 4));
  const std::int64_t days = EnvOr("MG_SOAK_DAYS", 1);
  SCOPED_TRACE("MG_SOAK_SEED=" + std::to_string(seed) + " MG_SOAK_DAYS=" + std::to_string(days));
  SoakRun run(seed);
  run.Run(days * kDay);
  std::printf(
      "soak seed %llu, %lld simulated days: %d mains failures (%d with low battery, %d with Save Auto off), "
      "%d brown-outs, %d UPS faults, %d cable pulls, %d bursts of garbled answers, %d battery tests, %d minimizes, "
      "%d setting changes; %d alarms (%d mains-failure pop-ups), %d countdowns, %d shutdowns (%d from the battery-low "
      "countdown, %d UPS switch-off commands), %d power losses, %d restarts; resident memory %ld kB after an hour, %ld "
      "kB at the end\n",
      static_cast<unsigned long long>(seed), static_cast<long long>(days), run.mainsFailures, run.lowBatteries,
      run.failuresWithSaveAutoOff, run.brownOuts, run.upsFaults, run.cablePulls, run.garbled, run.tests, run.minimizes,
      run.settingChanges, run.alarms, run.popupsShown, run.countdowns, run.shutdowns, run.batteryLowShutdowns,
      run.switchOffCommands, run.powerLosses, run.restarts, run.rssAfterHourKb, run.rssAtEndKb);
  EXPECT_GT(run.mainsFailures, 0);
  EXPECT_GT(run.shutdowns, 0);
  EXPECT_EQ(run.messages(), std::vector<std::string>{});
  // What the monitor keeps of the line stays bounded however long it runs.
  EXPECT_LE(run.largestMemo, 100u);
  // And so does all it keeps: from the first hour to the end, resident memory
  // grows by no more than the margin given (unset: printed only, since a
  // sanitizer's own bookkeeping would swamp it).
  if (const std::int64_t marginKb = EnvOr("MG_SOAK_RSS_MARGIN_KB", -1); marginKb >= 0) {
    EXPECT_LE(run.rssAtEndKb - run.rssAfterHourKb, marginKb) << "resident memory grew in the run";
  }
}
