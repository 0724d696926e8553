#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <memory>

#include "framework/application.h"
#include "monitor/forms/forms.h"
#include "monitor/shell/main_form.h"
#include "monitor/shell/startup.h"
#include "platform/linux/x11_window_system.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"
#include "tests/x11/x11_helpers.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::WaitUntil;

namespace {

// Fake services but the real X11 window system.
struct RealWindows {
  testing_support::TestPlatform platform;
  platform::X11WindowSystem x11;
  std::unique_ptr<platform::ScopedServices> scope;
  RealWindows() {
    auto s = platform.services();
    s.windows = &x11;
    scope = std::make_unique<platform::ScopedServices>(s);
  }
};

void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(StartupGuard, EachOfTheThreeTitlesOnARealWindowBlocksTheStart) {
  for (const std::string title : {"Mainsguard31", "Mainsguard20", "MainsguardRunning"}) {
    for (bool mapped : {true, false}) {
      RealWindows env;
      testing_support::MessageRecorder messages;
      {
        ForeignWindow other(title, mapped);
        EXPECT_EQ(env.x11.FindTopLevelWindow(title), other.id()) << title;
        EXPECT_TRUE(StartupRefused()) << title;
        EXPECT_EQ(messages.messages, std::vector<std::string>{"Can't Mutilplite Load Mainsguard"});
      }
      // The window has gone: the next start goes ahead.
      EXPECT_FALSE(StartupRefused()) << title;
    }
  }
  RealWindows env;
  ForeignWindow similar("MainsguardRunning2");
  EXPECT_FALSE(StartupRefused());
}

TEST(StartupGuard, TheRunningMonitorIsFoundByItsTitleAndAFailedStartLeavesNothing) {
  RealWindows env;
  testing_support::MessageRecorder messages;
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  testing_support::ScopedCurrentDir cwd(install.path());
  {
    framework::Application app("Mainsguard");
    ASSERT_TRUE(CreateFormsOrReport(app));
    ProcessEvents();
    EXPECT_EQ(env.x11.FindTopLevelWindow("MainsguardRunning"), MainForm->NativeId());
    EXPECT_TRUE(StartupRefused());
  }
  ClearFormReferences();
  ProcessEvents();
  EXPECT_EQ(env.x11.FindTopLevelWindow("MainsguardRunning"), 0u);

  fs::current_path(install.path());
  fs::remove(install.file("pictures/Timer.jpg"));
  messages.messages.clear();
  {
    framework::Application app("Mainsguard");
    EXPECT_FALSE(CreateFormsOrReport(app));
  }
  ProcessEvents();
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Cannot open picture \"Timer.jpg\": the file does not exist"});
  EXPECT_EQ(env.x11.FindTopLevelWindow("MainsguardRunning"), 0u);
  EXPECT_FALSE(StartupRefused());
}

// The real program, twice: the second start refuses and ends with 0; the
// first goes on until its window is closed, and ends with 0 too.
TEST(StartupGuard, ASecondProgramRefusesAndTheFirstRunsOn) {
  platform::X11WindowSystem x11;
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  const std::string program = testing_support::BuiltInstallation() + "/mainsguard";
  const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "xcb"}};

  // The program reads no command line: the toolkit's own options are ignored too.
  ChildProcess first({program, "-platform", "offscreen"}, install.path(), env);
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("MainsguardRunning") != 0; }, 15000))
      << first.Stderr();
  const auto firstWindow = x11.FindTopLevelWindow("MainsguardRunning");

  ChildProcess second({program}, install.path(), env);
  // The refusal waits in its message box until the user closes it.
  ASSERT_TRUE(WaitUntil([&] { return FindShownWindowOf("Mainsguard", second.pid()) != 0; }, 15000))
      << second.Stderr();
  EXPECT_TRUE(second.Running());
  SendDeleteWindow(FindShownWindowOf("Mainsguard", second.pid()));
  EXPECT_EQ(second.Wait(10000), std::optional<int>(0));
  EXPECT_NE(second.Stderr().find("Mainsguard: Can't Mutilplite Load Mainsguard"), std::string::npos);

  EXPECT_TRUE(first.Running());
  EXPECT_EQ(x11.FindTopLevelWindow("MainsguardRunning"), firstWindow);
  SendDeleteWindow(firstWindow);
  EXPECT_EQ(first.Wait(10000), std::optional<int>(0));
  EXPECT_EQ(x11.FindTopLevelWindow("MainsguardRunning"), 0u);
}

TEST(StartupGuard, WithoutADisplayTheProgramSaysSoInOneLine) {
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  ChildProcess run({testing_support::BuiltInstallation() + "/mainsguard"}, install.path(), {},
                   {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.Wait(10000), std::optional<int>(0));
  const std::string err = run.Stderr();
  EXPECT_NE(err.find("needs an X11 display"), std::string::npos) << err;
  EXPECT_NE(err.find("xvfb-run -a ./run"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}
