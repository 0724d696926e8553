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

}  // namespace
