#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QThread>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "monitor/shutdown/warning_dlg.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::WaitUntil;

namespace {

bool WindowManagerRunning(Display* d) {
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                  &after, &data) == Success &&
               data && count == 1;
  if (data) XFree(data);
  return found;
}

unsigned long ScreenPixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
  if (image) XDestroyImage(image);
  return value;
}

// Lets Qt talk to the X server while a condition is awaited.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  return WaitUntil(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
      },
      timeoutMs);
}

}  // namespace

// The pop-up on a real X server with a window manager: above another
// program's window even when that window is raised, at its place, cut to
// rounded corners. The shot is kept as an artifact.
TEST(AlarmPopupOnScreen, StaysOnTopAtItsPlaceWithRoundedCorners) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  ChildProcess wm({"/usr/bin/openbox", "--sm-disable"}, "/");
  ASSERT_TRUE(WaitUntil([&] { return WindowManagerRunning(d); }, 15000)) << wm.Stderr();

  // Another program's window, filled with a colour no alarm picture uses,
  // under the whole place of the pop-up.
  const unsigned long other = 0x00FF00;
  Window foreign = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 600, 400, 0, 0, other);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = 100;
  hints.y = 100;
  hints.width = 600;
  hints.height = 400;
  XSetWMNormalHints(d, foreign, &hints);
  XStoreName(d, foreign, "Another program");
  // The window manager announces itself a moment before it takes map
  // requests; one asked too early is lost, so ask until it is done.
  ASSERT_TRUE(WaitUntil(
      [&] {
        XMapWindow(d, foreign);
        XSync(d, False);
        usleep(200000);
        return ScreenPixel(d, 330, 240) == other;
      },
      10000));

  testing_support::TestPlatform platform;
  testing_support::TempDir install;
  testing_support::CopyInstallation(install.path());
  testing_support::ScopedCurrentDir cwd(install.path() + "/pictures");
  TWarningDlg dlg;
  dlg.ShowAlarm(PowerEvent::UtilityFailure);
  ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(d, 198 + 132, 168 + 72) != other; }, 10000));

  // The other program comes to the front; the alarm stays above it.
  XRaiseWindow(d, foreign);
  XSetInputFocus(d, foreign, RevertToParent, CurrentTime);
  XSync(d, False);
  PumpUntil([] { return false; }, 700);
  EXPECT_NE(ScreenPixel(d, 198 + 132, 168 + 72), other);

  int left = 0, top = 0;
  Window child;
  XTranslateCoordinates(d, dlg.NativeId(), DefaultRootWindow(d), 0, 0, &left, &top, &child);
  EXPECT_EQ(left, 198);
  EXPECT_EQ(top, 168);
  XWindowAttributes attrs{};
  ASSERT_TRUE(XGetWindowAttributes(d, dlg.NativeId(), &attrs));
  EXPECT_EQ(attrs.width, 264);
  EXPECT_EQ(attrs.height, 144);

  XImage* shot = XGetImage(d, DefaultRootWindow(d), 198, 168, 264, 144, AllPlanes, ZPixmap);
  ASSERT_NE(shot, nullptr);
  QImage image(264, 144, QImage::Format_RGB32);
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 264; ++x) image.setPixel(x, y, 0xFF000000u | (XGetPixel(shot, x, y) & 0xFFFFFF));
  XDestroyImage(shot);
  const std::string folder = std::string(MG_BUILD_DIR) + "/test-artifacts";
  fs::create_directories(folder);
  image.save(QString::fromStdString(folder + "/alarm-popup-xvfb.png"));

  // The corners show the window beneath; the edges between them are the pop-up's.
  for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(263, 0), QPoint(262, 1), QPoint(0, 143), QPoint(263, 143)})
    EXPECT_EQ(image.pixel(p) & 0xFFFFFF, other) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(132, 0), QPoint(0, 72), QPoint(263, 72), QPoint(132, 143), QPoint(8, 1), QPoint(3, 3)})
    EXPECT_NE(image.pixel(p) & 0xFFFFFF, other) << p.x() << "," << p.y();


  // A second alarm: the pop-up drops away and is back on screen half a
  // second later with the new kind's picture (an iconified window must be
  // mapped again, not only marked normal).
  QImage lowFirst("battery_low_1A.jpg"), lowSecond("battery_low_2A.jpg");
  auto showsLow = [&] {
    const unsigned long p = ScreenPixel(d, 198 + 60, 168 + 30);
    return p == (lowFirst.pixel(60, 30) & 0xFFFFFF) || p == (lowSecond.pixel(60, 30) & 0xFFFFFF);
  };
  ASSERT_FALSE(showsLow());
  dlg.ShowAlarm(PowerEvent::BatteryLow);
  PumpUntil([] { return false; }, 300);
  platform.Advance(500);
  EXPECT_TRUE(PumpUntil(showsLow, 5000));
  EXPECT_EQ(dlg.GetWindowState(), framework::WindowState::Normal);
  ASSERT_TRUE(XGetWindowAttributes(d, dlg.NativeId(), &attrs));
  EXPECT_EQ(attrs.map_state, IsViewable);

  XDestroyWindow(d, foreign);
  XCloseDisplay(d);
}
