// The X11 window system against the test's own X server, without a window
// manager: what it reads of other programs' windows, and that an X error
// reaches the caller of the one request that caused it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/linux/x11_window_system.h"
#include "tests/x11/x11_helpers.h"

namespace {

void SetPid(Display* d, Window w, unsigned long pid) {
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
}

}  // namespace

TEST(X11Windows, OwnerChainTitlesAndOwningProcessOfAnotherProgramsWindows) {
  platform::X11WindowSystem x11;
  // 120 characters, three of them two bytes long: the title keeps 99 characters, not 99 bytes.
  std::string longTitle = "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(117, 'x');
  ForeignWindow app(longTitle);
  ForeignWindow question("Save changes?");
  Display* d = XOpenDisplay(nullptr);
  XSetTransientForHint(d, question.id(), app.id());
  SetPid(d, app.id(), 4321);
  Window child = XCreateSimpleWindow(d, question.id(), 0, 0, 10, 10, 0, 0, 0);
  XSync(d, False);

  EXPECT_EQ(x11.WindowTitle(app.id()), "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(96, 'x'));
  EXPECT_EQ(x11.WindowOwner(app.id()), 4321u);
  EXPECT_EQ(x11.WindowOwner(question.id()), 0u);  // a window that does not say
  EXPECT_EQ(x11.OwnerOrParent(child), question.id());
  EXPECT_EQ(x11.OwnerOrParent(question.id()), app.id());
  EXPECT_EQ(x11.OwnerOrParent(app.id()), 0u);

  // Without a window manager the keyboard focus says which window is in front.
  EXPECT_TRUE(x11.RequestForeground(app.id()));
  EXPECT_EQ(x11.ForegroundWindow(), app.id());
  XDestroyWindow(d, child);
  XCloseDisplay(d);
}

TEST(X11Windows, AnXErrorIsReportedToTheCallerAndTheProgramGoesOn) {
  platform::X11WindowSystem x11;
  ForeignWindow gone("Gone soon");
  const unsigned long id = gone.id();
  {
    ForeignWindow keep("Still here");
    EXPECT_EQ(x11.WindowTitle(keep.id()), "Still here");
  }
  Display* d = XOpenDisplay(nullptr);
  XDestroyWindow(d, id);
  XSync(d, False);
  XCloseDisplay(d);

  const platform::WindowOutcome outcome = x11.RequestForeground(id);
  EXPECT_FALSE(outcome);
  EXPECT_NE(outcome.error.find("BadWindow"), std::string::npos) << outcome.error;
  EXPECT_EQ(x11.WindowTitle(id), "");
  EXPECT_EQ(x11.WindowOwner(id), 0u);
  EXPECT_EQ(x11.OwnerOrParent(id), 0u);
  // The next request on the same connection is not blamed for the earlier error.
  EXPECT_TRUE(x11.SendKey(platform::Key::Escape, true));
  EXPECT_TRUE(x11.SendKey(platform::Key::Escape, false));
}
