// The protocol window finds the simulator program on a pseudo-terminal
// mapped to COM1 and polls it, in real time through the real serial layer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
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

TEST(SimulatorOnPty, TheScanFindsItOnCom1AndThePollsFillTheRecord) {
  testing_support::TempDir folder;
  ChildProcess upssim({testing_support::BuiltInstallation() + "/upssim", "--link", folder.file("ports/com1")},
                      folder.path());
  ASSERT_TRUE(testing_support::WaitUntil([&] { return upssim.Stdout().find('\n') != std::string::npos; }, 10000))
      << upssim.Stderr();

  // Real time, real serial driver, no USB; the rest is fake.
  testing_support::FakeLocale locale;
  testing_support::FakeWindowSystem windows;
  testing_support::FakeSystemInfo system;
  platform::PosixClock clock;
  platform::TermiosSerialDriver serial(folder.path());
  platform::HidrawDevices hid("/nonexistent/sys", "/nonexistent/dev");
  platform::Services services;
  services.clock = &clock;
  services.locale = &locale;
  services.windows = &windows;
  services.system = &system;
  services.serial = &serial;
  services.hid = &hid;
  platform::ScopedServices scope(services);

  testing_support::MessageRecorder messages;
  {
    framework::Application app("Mainsguard");
    TTransForm transport;
    TMegaDataForm protocol(transport);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (!(protocol.UpsConnected && StatusPollCount >= 3) && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(protocol.FoundLink, 1);
    EXPECT_EQ(protocol.UpsConnected, 1);
    EXPECT_EQ(protocol.Manufacturer, "Mainsguard");
    EXPECT_EQ(protocol.RatedVoltage, 230.0);
    EXPECT_EQ(protocol.BatteryFullVoltage, 10.0 * 1.36);
    EXPECT_EQ(protocol.UpsTypeText, "Standby");
    EXPECT_EQ(protocol.InputVoltage, 230.0);
    EXPECT_GE(StatusPollCount, 3);
  }
  EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
  // The serial event threads must be gone before the services go.
  testing_support::WaitUntil([] { return Comm::TCommEventThread::LiveCount() == 0; }, 5000);
}
