// The instance closer against real windows on the test's X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/linux/x11_window_system.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::WaitUntil;

namespace {

std::string Quitter() { return testing_support::BuiltInstallation() + "/quitter"; }

}  // namespace

TEST(Quitter, WithNoMonitorRunningItEndsAfterHalfASecondSayingNothing) {
  const auto start = std::chrono::steady_clock::now();
  ChildProcess quitter({Quitter()}, "/");
  EXPECT_EQ(quitter.Wait(5000), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Half a second less 20 ms of slack; the upper bound shows it returned long before the 5000 ms
  // Wait would give up.
  EXPECT_GE(ms, 480);
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(quitter.Stdout(), "");
  EXPECT_EQ(quitter.Stderr(), "");
}

TEST(Quitter, TheRunningMonitorEndsAsWhenItsWindowIsClosed) {
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  // upssim is told to make its link under ports, so that folder is created before upssim starts.
  fs::create_directories(install.file("ports"));
  const std::string saveList = install.file("pictures/SaveListDlg.ini");
  // A line the monitor does not write: gone once the file is written anew at the end.
  std::ofstream(saveList, std::ios::app) << "marker\r\n";
  ChildProcess ups({testing_support::BuiltInstallation() + "/upssim", "--link", install.file("ports/com1"), "--verbose"},
                   install.path());
  // The monitor is started only after the link exists, so it finds a COM1 on its first look.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(install.file("ports/com1")); }, 10000)) << ups.Stderr();
  platform::X11WindowSystem x11;
  ChildProcess monitor({testing_support::BuiltInstallation() + "/mainsguard"}, install.path(),
                       {{"QT_QPA_PLATFORM", "xcb"}, {"MAINSGUARD_DRY_RUN", "1"}});
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("MainsguardRunning") != 0; }, 15000)) << monitor.Stderr();
  // Polled on COM1: the monitor has found the UPS.
  ASSERT_TRUE(WaitUntil([&] { return ups.Stderr().find("Q1") != std::string::npos; }, 20000)) << ups.Stderr();

  // The quitter is run from "/", not from the installation folder.
  ChildProcess quitter({Quitter()}, "/");
  // A 15 s limit, three times what the no-monitor case allows, since here the quitter returns only
  // after the monitor has let its window go.
  EXPECT_EQ(quitter.Wait(15000), 0);
  EXPECT_EQ(quitter.Stdout(), "");
  EXPECT_EQ(quitter.Stderr(), "");
  // It returned after the monitor had let its window go.
  EXPECT_EQ(x11.FindTopLevelWindow("MainsguardRunning"), 0u);
  EXPECT_EQ(monitor.Wait(10000), 0) << monitor.Stderr();
  std::ifstream in(saveList);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The appended marker line is gone only if the monitor wrote SaveListDlg.ini anew while ending.
  EXPECT_EQ(text.find("marker"), std::string::npos) << text;
  // "CT" sent to the UPS on the way out; polled for up to 3 s because upssim's log is read as it
  // grows.
  EXPECT_TRUE(WaitUntil([&] { return ups.Stderr().find("CT") != std::string::npos; }, 3000)) << ups.Stderr();
  ups.Terminate();
}
