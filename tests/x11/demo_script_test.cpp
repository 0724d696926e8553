// The demo scripts as a new user meets them, on the test's own X server and
// in a copy of the installation folder: ./run looks for a display before
// anything else, the demo never touches a ports/comN entry that is there,
// and it brings a window manager when the screen has none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/linux/x11_window_system.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"
#include "tests/x11/x11_helpers.h"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::WaitUntil;

namespace {

const std::string kSource = MG_SOURCE_DIR;

// A copy of the installation with the built programs in it.
void LayOutInstallation(const TempDir& install) {
  testing_support::CopyInstallation(install.path());
  for (const char* program : {"mainsguard", "upssim"})
    fs::create_symlink(testing_support::BuiltInstallation() + "/" + program, install.file(program));
  fs::create_directories(install.file("ports"));
}

// The window the window manager names on the root window, 0 when none runs.
Window ManagerWindow() {
  Display* d = XOpenDisplay(nullptr);
  Window found = 0;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    const Window w = count == 1 ? *reinterpret_cast<Window*>(data) : 0;
    XFree(data);
    // The property outlives the manager; its window does not.
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (w && XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n; ++i)
        if (children[i] == w) found = w;
      if (children) XFree(children);
    }
  }
  XCloseDisplay(d);
  return found;
}

}  // namespace

TEST(DemoScript, WithoutADisplayRunSaysSoBeforeInstallingOrBuilding) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
    std::string says;
  } cases[] = {{{}, {"DISPLAY"}, "found no display (DISPLAY is not set)"},
               {{{"DISPLAY", ":59999"}}, {}, "found no X server at DISPLAY=:59999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto start = std::chrono::steady_clock::now();
    ChildProcess run({kSource + "/run"}, kSource, c.env, c.unset);
    EXPECT_EQ(run.Wait(10000), std::optional<int>(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(run.Stderr().find(c.says), std::string::npos) << run.Stderr();
    EXPECT_NE(run.Stderr().find("xvfb-run -a ./run"), std::string::npos);
    EXPECT_EQ(run.Stdout(), "");  // nothing installed, nothing built
  }
}

// The user's links stay as they are, dangling or not; the demo takes the
// first free COM number, after clearing the link a killed demo left behind.
TEST(DemoScript, TheDemoTakesAFreeComPortAndLeavesTheUsersEntriesAlone) {
  TempDir install;
  LayOutInstallation(install);
  const std::string ports = install.file("ports");
  fs::create_symlink("/dev/ttyUSB0", ports + "/com1");  // an adapter unplugged
  fs::create_symlink("/dev/pts/987654", ports + "/com2");
  testing_support::WriteFile(ports + "/.demo-link", "com2 /dev/pts/987654\n");
  testing_support::WriteFile(ports + "/com3", "mine");
  ASSERT_EQ(ManagerWindow(), 0u);

  platform::X11WindowSystem x11;
  ChildProcess demo({kSource + "/scripts/demo.sh", install.path()}, install.path());
  ASSERT_TRUE(WaitUntil([&] { return x11.FindTopLevelWindow("MainsguardRunning") != 0; }, 20000))
      << demo.Stdout() << demo.Stderr();
  EXPECT_NE(ManagerWindow(), 0u);  // the bare server got a window manager
  EXPECT_TRUE(fs::is_symlink(ports + "/com2"));
  EXPECT_EQ(fs::read_symlink(ports + "/com2").string().rfind("/dev/pts/", 0), 0u);
  EXPECT_TRUE(fs::exists(ports + "/com2"));  // the simulator's, live
  EXPECT_NE(demo.Stdout().find("as COM2"), std::string::npos) << demo.Stdout();

  SendDeleteWindow(x11.FindTopLevelWindow("MainsguardRunning"));
  EXPECT_EQ(demo.Wait(15000), std::optional<int>(0)) << demo.Stderr();
  EXPECT_EQ(fs::read_symlink(ports + "/com1"), "/dev/ttyUSB0");
  EXPECT_EQ(testing_support::ReadFile(ports + "/com3"), "mine");
  EXPECT_FALSE(fs::exists(fs::symlink_status(ports + "/com2")));
  EXPECT_FALSE(fs::exists(ports + "/.demo-link"));
  EXPECT_TRUE(WaitUntil([] { return ManagerWindow() == 0; }, 5000));
}

TEST(DemoScript, WithEveryComPortTakenTheDemoStopsAndSaysWhy) {
  TempDir install;
  LayOutInstallation(install);
  for (int n = 1; n <= 4; ++n)
    fs::create_symlink("/dev/ttyUSB" + std::to_string(n), install.file("ports/com" + std::to_string(n)));
  ChildProcess demo({kSource + "/scripts/demo.sh", install.path()}, install.path());
  EXPECT_EQ(demo.Wait(10000), std::optional<int>(1));
  EXPECT_NE(demo.Stderr().find("com1 to com4 all exist; it never replaces them"), std::string::npos)
      << demo.Stderr();
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(fs::read_symlink(install.file("ports/com" + std::to_string(n))), "/dev/ttyUSB" + std::to_string(n));
  platform::X11WindowSystem x11;
  EXPECT_EQ(x11.FindTopLevelWindow("MainsguardRunning"), 0u);
}
