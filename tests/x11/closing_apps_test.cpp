// The closing of applications on a real desktop: a private X server with
// openbox (Alt+Tab, Alt+F4), two editors of our own with changed documents,
// the monitor's window standing for the monitor, and the keys sent through
// XTest into that server only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <thread>

// Xlib's macros (Status, Bool, None) must come after the toolkit's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "framework/form.h"
#include "monitor/shutdown/close_apps_cycle.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/x11_window_system.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"
#include "tests/x11/x11_helpers.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::ReadFile;
using testing_support::WaitUntil;

namespace {

void RunEventsFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string Today(platform::Clock& clock) {
  const auto date = platform::DecodeDate(clock.Now());
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", date.year % 100, date.month, date.day);
  return text;
}

}  // namespace

TEST(ClosingAppsOnX11, TwoEditorsAreClosedTheUnnamedDocumentSavedUnderTheGeneratedNameTheNamedOneInPlace) {
  testing_support::TestPlatform platform;  // the scheduler for the window's timers; they are ticked by hand here
  testing_support::TempDir dir;
  testing_support::ScopedCurrentDir inDir(dir.path());
  testing_support::MessageRecorder messages;
  const std::string saves = dir.path() + "/Saves/";
  fs::create_directory(saves);
  testing_support::WriteFile(dir.file("report.txt"), "old text");

  ChildProcess openbox({OnPath("openbox"), "--sm-disable"}, dir.path());
  ASSERT_TRUE(WaitUntil(WindowManagerRunning, 10000)) << openbox.Stderr();

  platform::X11WindowSystem x11;
  platform::PosixClock clock;
  platform::PosixFileSystem files;

  framework::Form window("MainForm");
  window.SetCaption("MainsguardRunning");
  window.SetClientSize(320, 200);
  framework::Edit* Edit1 = window.Make<framework::Edit>("Edit1");
  Edit1->Hide();
  framework::Timer* TiCloseApps = window.MakeTimer("TiCloseApps", 2000, true);
  framework::Timer* TiCloseKeyStroke = window.MakeTimer("TiCloseKeyStroke", 3000, false);
  window.Show();
  ASSERT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return x11.FindTopLevelWindow("MainsguardRunning") != 0;
      },
      5000));

  const std::string editor = FIXTURE_EDITOR;
  ChildProcess unnamed({editor}, dir.path());
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("Untitled - Fixture Editor") != 0; }, 10000));
  ChildProcess named({editor, "--file", dir.file("report.txt"), "--text", "new text"}, dir.path());
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("report.txt - Fixture Editor") != 0; }, 10000));
  // The window manager has taken the editors in once it has given the last one the keyboard.
  ASSERT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return x11.WindowTitle(x11.ForegroundWindow()) == "report.txt - Fixture Editor";
      },
      10000));
  RunEventsFor(1000);

  SettingsGroup settings;
  settings.BatteryLowShutdownTime = 2;
  int finished = 0;
  std::vector<std::string> log;
  CloseAppsCycle cycle({TiCloseApps, TiCloseKeyStroke, Edit1}, x11, clock, files, settings,
                       {.FinishShutdown = [&] { ++finished; },
                        .OwnWindow = [&] { return window.NativeId(); },
                        .Log = [&](const std::string& line) { log.push_back(line); }},
                       {.LogSteps = true});
  for (int tick = 0; tick < 40 && !finished; ++tick) {
    cycle.Tick(static_cast<std::uint32_t>(getpid()), saves);
    RunEventsFor(2000);
  }
  std::string steps;
  for (const auto& line : log) steps += line + "\n";
  ASSERT_EQ(finished, 1) << steps;
  EXPECT_EQ(unnamed.Wait(5000), 0) << steps;
  EXPECT_EQ(named.Wait(5000), 0) << steps;

  const std::string name = "_" + Today(clock) + "_01";
  EXPECT_EQ(ReadFile(saves + name + ".note"), "A document the power cut must not lose.") << steps;
  EXPECT_EQ(ReadFile(dir.file("report.txt")).rfind("new text", 0), 0u) << steps;  // a stray Enter may follow
  EXPECT_EQ(ReadFile(dir.file("AppList.lst")), "Untitled - Fixture Editor\r\n");
  EXPECT_EQ(ReadFile(dir.file("SavedFileNames.lst")), saves + name + "\r\n");
  EXPECT_TRUE(cycle.LeftAlone.empty()) << steps;
  EXPECT_TRUE(messages.messages.empty());
}
