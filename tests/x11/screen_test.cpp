#include <gtest/gtest.h>

#include <QCoreApplication>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "framework/form.h"
#include "framework/picture.h"
#include "framework/types.h"
#include "tests/support/process.h"

using testing_support::WaitUntil;

namespace {

bool OnScreenSettles(framework::Form& form, bool expected) {
  return WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return form.OnScreen() == expected;
      },
      3000);
}

// Another program's window on top of ours.
class Cover {
 public:
  Cover(int x, int y, int w, int h) {
    d_ = XOpenDisplay(nullptr);
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), x, y, w, h, 0, 0, 0);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    XChangeWindowAttributes(d_, win_, CWOverrideRedirect, &a);
    XMapRaised(d_, win_);
    XSync(d_, False);
  }
  ~Cover() {
    XDestroyWindow(d_, win_);
    XCloseDisplay(d_);
  }

 private:
  Display* d_;
  Window win_;
};

// A plain 200 by 120 window at 100,100 on the test's server.
void Place(framework::Form& form) {
  form.SetBorderless(true);
  form.SetPosition(100, 100);
  form.SetClientSize(200, 120);
}

}  // namespace

// What the painting timers go by: a real X server's word on whether the window
// can be seen.
TEST(FormOnScreen, ShownIsOnScreenButHiddenMinimizedOrWhollyCoveredIsNot) {
  framework::Form form("Form1");
  Place(form);
  form.Show();
  ASSERT_TRUE(OnScreenSettles(form, true));

  {
    Cover part(150, 150, 50, 50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(OnScreenSettles(form, true)) << "partly covered";
  }
  {
    Cover whole(50, 50, 400, 300);
    EXPECT_TRUE(OnScreenSettles(form, false)) << "wholly covered";
  }
  EXPECT_TRUE(OnScreenSettles(form, true)) << "uncovered again";

  form.SetWindowState(framework::WindowState::Minimized);
  EXPECT_TRUE(OnScreenSettles(form, false)) << "minimized";
  form.SetWindowState(framework::WindowState::Normal);
  form.Show();
  EXPECT_TRUE(OnScreenSettles(form, true)) << "restored";

  form.Hide();
  EXPECT_TRUE(OnScreenSettles(form, false)) << "hidden";
}

namespace {

// The colour of one pixel of a window as the X server holds it, 0xRRGGBB.
std::uint32_t ServerPixel(unsigned long window, int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  XImage* im = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  const std::uint32_t pixel = im ? XGetPixel(im, 0, 0) & 0xFFFFFF : 0xFFFFFFFF;
  if (im) XDestroyImage(im);
  XCloseDisplay(d);
  return pixel;
}

}  // namespace

// How the link light is painted: straight to the X server, the pixels there
// at once and no repaint of the window; clearing the spot lets the window
// paint what lies beneath it again.
TEST(FormOnScreen, APicturePaintedOnScreenReachesTheServerAndClearsAway) {
  framework::Form form("Form1");
  Place(form);
  const framework::Color background = framework::Rgb(0x20, 0x40, 0x60);
  form.SetColor(background);
  form.Show();
  ASSERT_TRUE(OnScreenSettles(form, true));
  ASSERT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return ServerPixel(form.NativeId(), 35, 41) == background;
      },
      3000));

  auto picture = framework::Picture::NewBitmap(10, 4);
  for (int y = 0; y < 4; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < 10; ++x) {  // blue, green, red
      row[3 * x] = static_cast<std::uint8_t>(20 * x);
      row[3 * x + 1] = static_cast<std::uint8_t>(50 * y);
      row[3 * x + 2] = 200;
    }
  }
  form.PaintOnScreen(30, 40, &picture);
  EXPECT_TRUE(form.PaintedOnScreen());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(ServerPixel(form.NativeId(), 30 + x, 40 + y), picture.Pixel(x, y)) << x << "," << y;

  form.ClearSurfaceAt(30, 40);
  EXPECT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return ServerPixel(form.NativeId(), 35, 41) == background;
      },
      3000));
}

// An animation shows the same frames again and again; a frame the server was
// sent before may be copied there, but what reaches the window is always the
// picture as it is now, never an older one of the same place or size.
TEST(FormOnScreen, FramesShownAgainAndAChangedPictureShowWhatTheyHoldNow) {
  framework::Form form("Form1");
  Place(form);
  form.Show();
  ASSERT_TRUE(OnScreenSettles(form, true));

  auto solid = [](std::uint8_t red, std::uint8_t green) {
    auto picture = framework::Picture::NewBitmap(12, 6);
    for (int y = 0; y < 6; ++y) {
      std::uint8_t* row = picture.ScanLine(y);
      for (int x = 0; x < 12; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(x);
        row[3 * x + 1] = green;
        row[3 * x + 2] = red;
      }
    }
    return picture;
  };
  auto a = solid(200, 10), b = solid(10, 200);
  auto shows = [&](const framework::Picture& p) {
    for (int y : {0, 5})
      for (int x : {0, 11})
        if (ServerPixel(form.NativeId(), 20 + x, 30 + y) != p.Pixel(x, y)) return false;
    return true;
  };
  // Far more frames than any animation of the window has, so that old ones
  // are let go of as well.
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 40; ++i) {
      auto frame = solid(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(round));
      form.PaintOnScreen(20, 30, &frame);
      ASSERT_TRUE(form.PaintedOnScreen());
      if (i % 13 == 0) {
        ASSERT_TRUE(shows(frame)) << round << "/" << i;
      }
    }
  for (int i = 0; i < 3; ++i) {
    form.PaintOnScreen(20, 30, &a);
    EXPECT_TRUE(shows(a)) << i;
    form.PaintOnScreen(20, 30, &b);
    EXPECT_TRUE(shows(b)) << i;
  }
  // The same picture, changed in place.
  a.ScanLine(5)[3 * 11 + 1] = 99;
  form.PaintOnScreen(20, 30, &a);
  EXPECT_TRUE(shows(a));
  EXPECT_EQ(ServerPixel(form.NativeId(), 31, 35) >> 8 & 0xFF, 99u);
}

