#include <gtest/gtest.h>

#include <QCoreApplication>
#include <X11/Xlib.h>

#include "framework/form.h"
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

}  // namespace

// What the painting timers go by: a real X server's word on whether the window
// can be seen.
TEST(FormOnScreen, ShownIsOnScreenButHiddenMinimizedOrWhollyCoveredIsNot) {
  framework::Form form("Form1");
  form.SetBorderless(true);
  form.SetPosition(100, 100);
  form.SetClientSize(200, 120);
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
