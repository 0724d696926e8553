#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <filesystem>
#include <memory>

#include "framework/application.h"
#include "monitor/forms/forms.h"
#include "monitor/forms/startup.h"
#include "monitor/shell/main_form.h"
#include "platform/linux/x11_window_system.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"
#include "tests/x11/x11_helpers.h"

#include <X11/Xutil.h>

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
// first goes on until its window is closed, and ends with 0 too. Both start
// as on a Wayland desktop, where the toolkit would choose Wayland by itself
// and the guard would find nothing: they run on X11 all the same.
TEST(StartupGuard, ASecondProgramRefusesAndTheFirstRunsOn) {
  platform::X11WindowSystem x11;
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  const std::string program = testing_support::BuiltInstallation() + "/mainsguard";
  const std::map<std::string, std::string> env = {
      {"QT_QPA_PLATFORM", "wayland"}, {"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "mainsguard-test-none"}};

  // The program reads no command line: the toolkit's own options are ignored too.
  ChildProcess first({program, "-platform", "offscreen"}, install.path(), env);
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("MainsguardRunning") != 0; }, 15000)) << first.Stderr();
  const auto firstWindow = x11.FindTopLevelWindow("MainsguardRunning");

  ChildProcess second({program}, install.path(), env);
  // The refusal waits in its message box until the user closes it.
  ASSERT_TRUE(WaitUntil([&] { return FindShownWindowOf("Mainsguard", second.pid()) != 0; }, 15000)) << second.Stderr();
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

// Each failed start of the real program: its message waits in the box, the
// main window never stays on the screen, the program ends with 0 and the next
// start goes ahead.
TEST(StartupGuard, AFailedStartEndsWithZeroAndDoesNotBlockTheNext) {
  platform::X11WindowSystem x11;
  const std::string program = testing_support::BuiltInstallation() + "/mainsguard";
  const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "xcb"}};
  // Settings fail before the main window has its title; the about box fails
  // after the main window was created and shown.
  for (const std::string missing : {"Setting.env", "About.jpg"}) {
    SCOPED_TRACE(missing);
    testing_support::TempDir install;
    testing_support::CopyInstallation(install.path());
    const std::string file = install.file("pictures/" + missing);
    const std::string kept = testing_support::ReadFile(file);
    fs::remove(file);

    ChildProcess failed({program}, install.path(), env);
    ASSERT_TRUE(WaitUntil([&] { return FindShownWindowOf("Mainsguard", failed.pid()) != 0; }, 15000))
        << failed.Stderr();
    EXPECT_EQ(x11.FindTopLevelWindow("MainsguardRunning"), 0u);
    SendDeleteWindow(FindShownWindowOf("Mainsguard", failed.pid()));
    EXPECT_EQ(failed.Wait(10000), std::optional<int>(0));
    EXPECT_NE(failed.Stderr().find(missing), std::string::npos) << failed.Stderr();
    if (missing == "Setting.env") {
      EXPECT_FALSE(fs::exists(file));  // no default is written in its place
    }

    testing_support::WriteFile(file, kept);
    ChildProcess next({program}, install.path(), env);
    ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("MainsguardRunning") != 0; }, 15000)) << next.Stderr();
    SendDeleteWindow(x11.FindTopLevelWindow("MainsguardRunning"));
    EXPECT_EQ(next.Wait(10000), std::optional<int>(0));
  }
}

// The real window as the X server shows it: 640 by 400 at 93,107, drawn from
// its pictures and cut to rounded corners. The shot is kept as an artifact.
TEST(StartupGuard, TheMainWindowOnTheScreenIsTheRoundedSkin) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window root = DefaultRootWindow(d);
  const unsigned long backdrop = 0xFF00FF;  // no picture of the skin uses it
  XSetWindowBackground(d, root, backdrop);
  XClearWindow(d, root);
  XSync(d, False);

  platform::X11WindowSystem x11;
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  ChildProcess monitor({testing_support::BuiltInstallation() + "/mainsguard"}, install.path(),
                       {{"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("MainsguardRunning") != 0; }, 15000)) << monitor.Stderr();
  const Window w = x11.FindTopLevelWindow("MainsguardRunning");

  auto pixel = [&](int x, int y) {
    XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image) XDestroyImage(image);
    return value;
  };
  // Painted once the middle shows the skin.
  ASSERT_TRUE(WaitUntil([&] { return pixel(93 + 320, 107 + 200) != backdrop; }, 15000));
  // The indicators appear with the first blink, after the start-up timer.
  const unsigned long slot = pixel(93 + 53 + 13, 107 + 238 + 13);
  EXPECT_TRUE(WaitUntil([&] { return pixel(93 + 53 + 13, 107 + 238 + 13) != slot; }, 5000));

  XWindowAttributes attrs{};
  ASSERT_TRUE(XGetWindowAttributes(d, w, &attrs));
  EXPECT_EQ(attrs.width, 640);
  EXPECT_EQ(attrs.height, 400);
  EXPECT_EQ(attrs.map_state, IsViewable);
  int left = 0, top = 0;
  Window child;
  XTranslateCoordinates(d, w, root, 0, 0, &left, &top, &child);
  EXPECT_EQ(left, 93);
  EXPECT_EQ(top, 107);

  XImage* shot = XGetImage(d, root, 93, 107, 640, 400, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  QImage image(640, 400, QImage::Format_RGB32);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) image.setPixel(x, y, 0xFF000000u | (XGetPixel(shot, x, y) & 0xFFFFFF));
  XDestroyImage(shot);
  const std::string folder = std::string(MG_BUILD_DIR) + "/test-artifacts";
  fs::create_directories(folder);
  image.save(QString::fromStdString(folder + "/main-window-xvfb.png"));

  // The corners are cut away; the edges between them belong to the window.
  for (QPoint p : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 399), QPoint(639, 399), QPoint(4, 4)})
    EXPECT_EQ(image.pixel(p) & 0xFFFFFF, backdrop) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(320, 0), QPoint(0, 200), QPoint(639, 200), QPoint(320, 399), QPoint(25, 1)})
    EXPECT_NE(image.pixel(p) & 0xFFFFFF, backdrop) << p.x() << "," << p.y();
  XCloseDisplay(d);

  SendDeleteWindow(w);
  EXPECT_EQ(monitor.Wait(10000), std::optional<int>(0));
}
