// The protocol window finds the simulator program and polls it, in real time
// through the real link layer: on a pseudo-terminal mapped to COM1, and as a
// USB HID device in a laid-out hidraw tree whose node is its pseudo-terminal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "framework/application.h"
#include "monitor/common/strtools.h"
#include "monitor/display/battery_capacity.h"
#include "monitor/display/status_refresh.h"
#include "monitor/link/trans_form.h"
#include "monitor/protocol/mega_data_form.h"
#include "platform/linux/hidraw_devices.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/termios_serial.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"

using testing_support::ChildProcess;

namespace {

// Real time, the real serial driver and hidraw on the given roots; the rest is fake.
class RealLink : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& upssimArgs, const std::string& hidRoot) {
    std::vector<std::string> argv{testing_support::BuiltInstallation() + "/upssim"};
    argv.insert(argv.end(), upssimArgs.begin(), upssimArgs.end());
    upssim = std::make_unique<ChildProcess>(argv, folder.path());
    ASSERT_TRUE(testing_support::WaitUntil([&] { return upssim->Stdout().find('\n') != std::string::npos; }, 10000))
        << upssim->Stderr();
    hid.SetRoot(hidRoot);
    platform::Services services;
    services.clock = &clock;
    services.locale = &locale;
    services.windows = &windows;
    services.system = &system;
    services.serial = &serial;
    services.hid = &hid;
    scope = std::make_unique<platform::ScopedServices>(services);
  }
  void TearDown() override {
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
    // The serial event threads must be gone before the services go.
    testing_support::WaitUntil([] { return Comm::TCommEventThread::LiveCount() == 0; }, 5000);
  }
  // Runs the event loop until the condition holds or the seconds are up.
  static bool RunUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  testing_support::TempDir folder;
  std::unique_ptr<ChildProcess> upssim;
  testing_support::FakeLocale locale;
  testing_support::FakeWindowSystem windows;
  testing_support::FakeSystemInfo system;
  platform::PosixClock clock;
  platform::TermiosSerialDriver serial{folder.path()};
  platform::HidrawDevices hid;
  std::unique_ptr<platform::ScopedServices> scope;
  testing_support::MessageRecorder messages;
};

TEST_F(RealLink, TheScanFindsTheSimulatorOnCom1AndThePollsFillTheRecord) {
  Start({"--link", folder.file("ports/com1")}, "/nonexistent");
  framework::Application app("Mainsguard");
  TTransForm transport;
  TMegaDataForm protocol(transport);
  RunUntil([&] { return protocol.UpsConnected && StatusPollCount >= 3; }, 25);
  EXPECT_EQ(protocol.FoundLink, 1);
  EXPECT_EQ(protocol.UpsConnected, 1);
  EXPECT_EQ(protocol.Manufacturer, "Mainsguard");
  EXPECT_EQ(protocol.RatedVoltage, 230.0);
  EXPECT_EQ(protocol.BatteryFullVoltage, 10.0 * 1.36);
  EXPECT_EQ(protocol.UpsTypeText, "Standby");
  EXPECT_EQ(protocol.InputVoltage, 230.0);
  EXPECT_GE(StatusPollCount, 3);
}

// On USB the simulator's cable pull takes its device away: the link is lost
// and found again on USB once the device is back.
TEST_F(RealLink, TheScanFindsTheSimulatorOnUsbAndFindsItAgainAfterACablePull) {
  // No serial ports: COM1..COM4 lead nowhere instead of to this machine's own.
  std::filesystem::create_directories(folder.file("ports"));
  for (int n = 1; n <= 4; ++n)
    std::filesystem::create_symlink(folder.file("absent"), folder.file("ports/com" + std::to_string(n)));
  Start({"--no-serial", "--hid-tree", folder.file("hid"), "--type", "online"}, folder.file("hid"));
  framework::Application app("Mainsguard");
  TTransForm transport;
  TMegaDataForm protocol(transport);
  EXPECT_TRUE(transport.UsbConnected()) << "a UPS plugged in at start is open from the start";
  ASSERT_TRUE(RunUntil([&] { return protocol.UpsConnected && protocol.InputVoltage == 230.0; }, 25));
  EXPECT_EQ(protocol.FoundLink, 5);
  EXPECT_EQ(protocol.Manufacturer, "Mainsguard");
  EXPECT_EQ(protocol.UpsTypeText, "On Line");
  const auto received = transport.Memo2->Lines();
  EXPECT_TRUE(std::any_of(received.begin(), received.end(), [](const std::string& entry) {
    return entry.size() == std::string("hh:mm:ss>").size() + 47;
  })) << "status answers are logged as they arrive";

  upssim->WriteStdin("cable pull\n");
  ASSERT_TRUE(RunUntil([&] { return !protocol.UpsConnected; }, 10));
  upssim->WriteStdin("cable plug\n");
  ASSERT_TRUE(RunUntil([&] { return protocol.UpsConnected == 1; }, 25));
  EXPECT_EQ(protocol.FoundLink, 5);
}

// Answers as real units of this protocol family give them, played by the
// simulator on a pseudo-terminal and read by the real serial path.
class RealUnits;
struct RealUnit {
  const char* name;
  std::vector<std::string> args;
  // Runs with the protocol window started; drives the simulator and checks.
  std::function<void(RealUnits&, TMegaDataForm&)> check;
};

void PrintTo(const RealUnit& unit, std::ostream* out) { *out << unit.name; }

class RealUnits : public RealLink, public ::testing::WithParamInterface<RealUnit> {
 public:
  bool Run(const std::function<bool()>& done, int seconds) { return RunUntil(done, seconds); }
  void Say(const std::string& command) { upssim->WriteStdin(command + "\n"); }
  // Polled: a status answer was taken.
  bool Polled(TMegaDataForm& ups) {
    return Run([&] { return ups.UpsConnected == 1; }, 30);
  }
  // The unit is found but never shown as connected for `seconds` after that.
  void NeverConnected(TMegaDataForm& ups, int seconds) {
    ASSERT_TRUE(Run([&] { return ups.FoundLink == 1; }, 30));
    EXPECT_FALSE(Run([&] { return ups.UpsConnected == 1; }, seconds));
  }
};

// The capacity the window would show for the record as it stands.
std::string Capacity(const TMegaDataForm& ups) {
  BatteryCapacity model;
  return model.Step(ups, DecideIndicatorCodes(ups).UpsModeState).text.value_or("held");
}

TEST_P(RealUnits, TheRecordAndTheWindowReadThemRight) {
  const RealUnit& unit = GetParam();
  std::vector<std::string> args{"--link", folder.file("ports/com1"), "--delay", "20"};
  args.insert(args.end(), unit.args.begin(), unit.args.end());
  Start(args, "/nonexistent");
  framework::Application app("Mainsguard");
  TTransForm transport;
  TMegaDataForm protocol(transport);
  unit.check(*this, protocol);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RealUnits,
    ::testing::Values(
        // No temperature sensor: the flags after "--.-" are read, so a mains
        // failure shows; the temperature is not available, not 0.
        RealUnit{"NoTemperature",
                 {"--quirk", "no-temperature"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Polled(ups));
                   EXPECT_EQ(Strtools::FormatAvailable(ups.Temperature), "NA");
                   EXPECT_EQ(ups.InputVoltage, 230.0);
                   t.Say("mains off");
                   ASSERT_TRUE(t.Run([&] { return ups.UtilityFail == 1; }, 5));
                   EXPECT_EQ(DecideIndicatorCodes(ups).AcStatusState, AcState::Abnormal);
                 }},
        RealUnit{"Identity34",
                 {"--quirk", "identity-34"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Polled(ups));
                   EXPECT_EQ(ups.Manufacturer, "Mainsguard");
                   EXPECT_EQ(ups.ModelName, "SIM-600S");
                   EXPECT_EQ(ups.Version, "2.10");
                 }},
        // Found by its status answer; who it is stays unknown.
        RealUnit{"IdentityNak",
                 {"--quirk", "identity-nak"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Polled(ups));
                   EXPECT_EQ(ups.Manufacturer, "");
                   EXPECT_EQ(ups.BatteryFullVoltage, 10.0 * 1.36);
                   // The battery filter gives each voltage one answer late.
                   ASSERT_TRUE(t.Run([&] { return ups.BatteryVoltage > 13; }, 5));
                   EXPECT_EQ(Capacity(ups), "100");
                 }},
        RealUnit{"IdentitySilent",
                 {"--quirk", "identity-silent"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Polled(ups));
                   EXPECT_EQ(ups.FoundLink, 1);
                   EXPECT_EQ(ups.Manufacturer, "");
                 }},
        // The ratings without their carriage return are taken once the line
        // is quiet, and nothing is left over to spoil the next answer.
        RealUnit{"RatingsWithoutCarriageReturn",
                 {"--quirk", "ratings-nocr"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Polled(ups));
                   EXPECT_EQ(ups.RatedVoltage, 230.0);
                   EXPECT_EQ(ups.BatteryFullVoltage, 10.0 * 1.36);
                   EXPECT_EQ(ups.InputVoltage, 230.0);
                   EXPECT_FALSE(t.Run([&] { return ups.UpsConnected == 0; }, 4)) << "the link holds";
                 }},
        // Every request echoed: the monitor stays in step, and what it shows
        // follows the unit within seconds.
        RealUnit{"Echo",
                 {"--quirk", "echo"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Polled(ups));
                   EXPECT_EQ(ups.Manufacturer, "Mainsguard");
                   t.Say("input 200");
                   EXPECT_TRUE(t.Run([&] { return ups.InputVoltage == 200.0; }, 4));
                   EXPECT_EQ(ups.UpsConnected, 1);
                 }},
        // Unreadable status answers: never shown as connected.
        RealUnit{"ShortStatus",
                 {"--quirk", "short-status"},
                 [](RealUnits& t, TMegaDataForm& ups) { t.NeverConnected(ups, 6); }},
        RealUnit{"StatusNak",
                 {"--answer", "Q1=(NAK\\r"},
                 [](RealUnits& t, TMegaDataForm& ups) { t.NeverConnected(ups, 6); }},
        // Battery voltages: the whole pack of a standby unit, one cell of an
        // on-line one, and the whole pack of an on-line one that reports it.
        RealUnit{"Standby48",
                 {"--battery", "48"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Run([&] { return ups.UpsConnected && ups.BatteryVoltage > 50; }, 30));
                   EXPECT_EQ(Capacity(ups), "100");
                   t.Say("battery low");
                   ASSERT_TRUE(t.Run([&] { return ups.BatteryLow == 1; }, 5));
                   ASSERT_TRUE(t.Run([&] { return Capacity(ups) != "100"; }, 5));
                 }},
        RealUnit{"OnLineCell",
                 {"--type", "online"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Run([&] { return ups.UpsConnected && ups.BatteryVoltage > 2; }, 30));
                   EXPECT_LT(ups.BatteryVoltage, 3.0);
                   EXPECT_EQ(Capacity(ups), "100");
                 }},
        RealUnit{"OnLinePack48",
                 {"--type", "online", "--battery", "48", "--quirk", "pack-voltage"},
                 [](RealUnits& t, TMegaDataForm& ups) {
                   ASSERT_TRUE(t.Run([&] { return ups.UpsConnected && ups.BatteryVoltage > 50; }, 30));
                   EXPECT_EQ(Capacity(ups), "100");
                   t.Say("mains off");
                   t.Say("battery 10");
                   ASSERT_TRUE(t.Run([&] { return ups.UpsConnected && ups.BatteryVoltage < 47; }, 5));
                   const int shown = std::stoi(Capacity(ups));
                   EXPECT_LT(shown, 40) << "a pack nearly empty is not shown full";
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
