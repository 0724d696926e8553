// The monitor's window as a user handles it with the mouse and the keyboard,
// on a private X server with a window manager (openbox) and, where the case
// needs one, a notification area (trayer). The real program runs against a
// simulated UPS on a pseudo-terminal; the mouse and the keys go through XTest
// into that server only. What the test reads is what the user would see (the
// screen, the window manager's lists) and what the program leaves behind (the
// settings file, the line to the UPS).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/x11_window_system.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"
#include "tests/x11/x11_helpers.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::WaitUntil;

namespace {

// Generous: the machine may be busy with other tests.
constexpr int kLong = 20000;

// A connection of the test's own, for the pointer, the keys and looking at windows.
class Desk {
 public:
  Desk() : d_(XOpenDisplay(nullptr)) {}
  ~Desk() { XCloseDisplay(d_); }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
    XSync(d_, False);
  }
  void Press(unsigned button) {
    XTestFakeButtonEvent(d_, button, True, CurrentTime);
    XSync(d_, False);
  }
  void Release(unsigned button) {
    XTestFakeButtonEvent(d_, button, False, CurrentTime);
    XSync(d_, False);
  }
  // At a hand's pace: a press and a release in the same millisecond, right
  // after the pointer arrived, were at times not taken as a click by the
  // toolkit under load, and no hand clicks like that.
  void Click(int x, int y, unsigned button = Button1) {
    MoveTo(x, y);
    Pause();
    Press(button);
    Pause();
    Release(button);
    Pause();
  }
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }
  void DoubleClick(int x, int y) {
    MoveTo(x, y);
    for (int i = 0; i < 2; ++i) {
      XTestFakeButtonEvent(d_, Button1, True, CurrentTime);
      XTestFakeButtonEvent(d_, Button1, False, CurrentTime);
    }
    XSync(d_, False);
  }
  void Key(KeySym sym, bool down) {
    XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, sym), down, CurrentTime);
    XSync(d_, False);
  }

  struct Box {
    int left = 0, top = 0, width = 0, height = 0;
  };
  // Where a window is on the screen, whoever its parent is.
  std::optional<Box> Where(Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_, w, &a)) return std::nullopt;
    Box box{0, 0, a.width, a.height};
    Window child;
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &box.left, &box.top, &child);
    return box;
  }
  bool Viewable(Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
  }
  // ICCCM state as the window manager keeps it: 1 normal, 3 iconic, nullopt withdrawn.
  std::optional<long> WmState(Window w) {
    const Atom state = XInternAtom(d_, "WM_STATE", False);
    std::optional<long> value;
    for (unsigned long v : Property(w, state, state)) {
      value = static_cast<long>(v);
      break;
    }
    return value;
  }
  // The windows a taskbar shows.
  bool OnTaskbar(Window w) {
    for (unsigned long v : Property(DefaultRootWindow(d_), XInternAtom(d_, "_NET_CLIENT_LIST", False), XA_WINDOW))
      if (v == w) return true;
    return false;
  }
  unsigned long Pixel(int x, int y) {
    XImage* image = XGetImage(d_, DefaultRootWindow(d_), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image) XDestroyImage(image);
    return value;
  }
  // A part of the screen as a picture.
  QImage Picture(int x, int y, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    XImage* image = XGetImage(d_, DefaultRootWindow(d_), x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        picture.setPixel(col, row, 0xFF000000u | (XGetPixel(image, col, row) & 0xFFFFFF));
    XDestroyImage(image);
    return picture;
  }
  // The first viewable window of a process at or below a window, depth
  // first, topmost first.
  Window ShownWindowOf(pid_t pid, Window top) {
    if (Viewable(top) && PidOf(top) == pid) return top;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d_, top, &root, &parent, &children, &n)) {
      for (unsigned i = n; i-- > 0 && !found;) found = ShownWindowOf(pid, children[i]);
      if (children) XFree(children);
    }
    return found;
  }
  // A menu of the process on the screen: a window of its own above all
  // others that the window manager leaves alone (a tooltip is not one).
  Window MenuOf(pid_t pid) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &children, &n)) {
      for (unsigned i = n; i-- > 0 && !found;) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d_, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
            PidOf(children[i]) == pid && !HasType(children[i], "_NET_WM_WINDOW_TYPE_TOOLTIP"))
          found = children[i];
      }
      if (children) XFree(children);
    }
    return found;
  }
  Window Root() const { return DefaultRootWindow(d_); }
  // What a taskbar does when its entry is clicked.
  void Activate(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager or taskbar
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d_, False);
  }
  bool TrayOwned() {
    return XGetSelectionOwner(d_, XInternAtom(d_, "_NET_SYSTEM_TRAY_S0", False)) != None;
  }

 private:
  pid_t PidOf(Window w) {
    for (unsigned long v : Property(w, XInternAtom(d_, "_NET_WM_PID", False), XA_CARDINAL)) return static_cast<pid_t>(v);
    return -1;
  }
  bool HasType(Window w, const char* type) {
    const Atom wanted = XInternAtom(d_, type, False);
    for (unsigned long v : Property(w, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM))
      if (v == wanted) return true;
    return false;
  }
  std::vector<unsigned long> Property(Window w, Atom name, Atom type) {
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(d_, w, name, 0, 4096, False, type, &actual, &format, &count, &after, &data) == Success &&
        data) {
      if (format == 32) {
        auto* v = reinterpret_cast<unsigned long*>(data);
        values.assign(v, v + count);
      }
      XFree(data);
    }
    return values;
  }
  Display* d_;
};

// The desktop for one case: openbox, and trayer for a notification area.
class Desktop {
 public:
  explicit Desktop(bool notificationArea) {
    openbox_ = std::make_unique<ChildProcess>(std::vector<std::string>{OnPath("openbox"), "--sm-disable"}, "/tmp");
    if (!WaitUntil(WindowManagerRunning, kLong)) throw std::runtime_error("openbox did not start: " + openbox_->Stderr());
    if (!notificationArea) return;
    trayer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{OnPath("trayer"), "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                 "--height", "24", "--SetDockType", "true"},
        "/tmp");
    Desk desk;
    if (!WaitUntil([&] { return desk.TrayOwned(); }, kLong))
      throw std::runtime_error("trayer did not start: " + trayer_->Stderr());
  }
  pid_t TrayerPid() const { return trayer_ ? trayer_->pid() : -1; }

 private:
  std::unique_ptr<ChildProcess> openbox_, trayer_;
};

// An installation of the monitor with the simulated UPS as its COM1.
class Monitor {
 public:
  explicit Monitor(bool showMinimize = false) {
    testing_support::CopyInstallation(install_.path());
    fs::create_directories(install_.file("ports"));
    if (showMinimize) SetShowMinimize('1');
    // Long ago: a rewrite at start is seen by its time.
    utimbuf old{946684800, 946684800};
    utime(SettingsFile().c_str(), &old);
    ups_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{testing_support::BuiltInstallation() + "/upssim", "--link", install_.file("ports/com1"),
                                 "--verbose"},
        install_.path());
    if (!WaitUntil([&] { return fs::exists(install_.file("ports/com1")); }, kLong))
      throw std::runtime_error("upssim did not start: " + ups_->Stderr());
    program_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{testing_support::BuiltInstallation() + "/mainsguard"}, install_.path(),
        std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"}, {"MAINSGUARD_DRY_RUN", "1"}});
  }

  std::string SettingsFile() const { return install_.file("pictures/Setting.env"); }
  // The "Show Minimize" line's value as the file holds it now.
  char ShowMinimize() const {
    const std::string text = testing_support::ReadFile(SettingsFile());
    const auto at = text.find("Show Minimize=");
    return at == std::string::npos ? '?' : text[at + 14];
  }
  bool SettingsRewritten() const {
    struct stat s {};
    return stat(SettingsFile().c_str(), &s) == 0 && s.st_mtime > 946684800;
  }
  // Found the UPS and polls it on COM1.
  bool Polling(int polls = 1) const {
    const std::string log = ups_->Stderr();
    int n = 0;
    for (auto at = log.find("<- Q1"); at != std::string::npos; at = log.find("<- Q1", at + 1)) ++n;
    return n >= polls;
  }
  bool CancelTestSent() const { return ups_->Stderr().find("<- CT") != std::string::npos; }
  std::string UpsLog() const { return ups_->Stderr(); }
  ChildProcess& Program() { return *program_; }

 private:
  void SetShowMinimize(char value) {
    std::string text = testing_support::ReadFile(SettingsFile());
    text[text.find("Show Minimize=") + 14] = value;
    testing_support::WriteFile(SettingsFile(), text);
  }
  testing_support::TempDir install_;
  std::unique_ptr<ChildProcess> ups_, program_;
};

Window MainWindow() {
  platform::X11WindowSystem x11;
  Window w = 0;
  WaitUntil([&] { return (w = x11.FindTopLevelWindow("MainsguardRunning")) != 0; }, kLong);
  return w;
}

// Points of the main window, in its own coordinates.
constexpr int kStripX = 236, kStripY = 10;        // the drag strip along the top
constexpr int kMinimizeX = 600, kMinimizeY = 10;  // the minimize picture
constexpr int kSettingTabX = 261, kSettingTabY = 29;
constexpr int kInfoTabX = 89, kInfoTabY = 29;
constexpr int kComOneX = 240, kComOneY = 103;  // settings page 1: the COM1 circle, lime while COM1 is the port
constexpr int kQuietX = 450, kQuietY = 300;    // the block diagram: a click there does nothing
constexpr int kPageTwoX = 86, kPageTwoY = 131;   // the settings page buttons
constexpr int kPageThreeX = 86, kPageThreeY = 155;
constexpr int kHelpTabX = 345, kHelpTabY = 29;
constexpr int kAlarmOneX = 141, kAlarmOneY = 131;  // settings page 2: the "Utility Failure" circle, lime when on
const QRect kPageArea(31, 53, 291, 149);           // where the tabs' pages are shown
constexpr unsigned long kLime = 0x00FF00;

// The icon the monitor put into the notification area.
Window TrayIconOf(Desk& desk, pid_t monitor, pid_t trayer) {
  Window icon = 0;
  WaitUntil(
      [&] {
        const Window tray = desk.ShownWindowOf(trayer, desk.Root());
        return tray && (icon = desk.ShownWindowOf(monitor, tray)) != 0;
      },
      kLong);
  return icon;
}

// Opens the monitor's menu by a right click at a point; returns the menu's window.
Window OpenMenu(Desk& desk, pid_t monitor, int x, int y) {
  desk.Click(x, y, Button3);
  Window menu = 0;
  WaitUntil([&] { return (menu = desk.MenuOf(monitor)) != 0; }, kLong);
  return menu;
}

// Chooses the menu's item n of 4 ("Saved Files List", "Restore", "Minimize", "Exit").
void Choose(Desk& desk, Window menu, int item) {
  const auto box = desk.Where(menu);
  ASSERT_TRUE(box);
  desk.Click(box->left + box->width / 2, box->top + box->height * (2 * item - 1) / 8);
}

}  // namespace

// With a notification area: the monitor starts there when it was left
// minimized, comes back with a double click on its icon, goes there with the
// minimize picture, comes back with the menu's "Restore", and ends with its
// "Exit". Each change is written to the settings file as it happens.
TEST(WindowOnX11, WithANotificationAreaTheWindowLivesInItAndTheTrayMenuEndsTheProgram) {
  Desktop desktop(true);
  Desk desk;
  Monitor monitor(/*showMinimize=*/true);
  const pid_t pid = monitor.Program().pid();
  const Window w = MainWindow();
  ASSERT_NE(w, 0u) << monitor.Program().Stderr();

  // Started minimized: only the icon remains, neither window nor taskbar entry.
  const Window icon = TrayIconOf(desk, pid, desktop.TrayerPid());
  ASSERT_NE(icon, 0u) << monitor.Program().Stderr();
  EXPECT_TRUE(WaitUntil([&] { return !desk.Viewable(w) && !desk.OnTaskbar(w); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return monitor.SettingsRewritten(); }, kLong));
  EXPECT_EQ(monitor.ShowMinimize(), '1');

  // A double click on the icon brings the window back, and the start is no longer minimized.
  auto at = desk.Where(icon);
  ASSERT_TRUE(at);
  desk.DoubleClick(at->left + at->width / 2, at->top + at->height / 2);
  EXPECT_TRUE(WaitUntil([&] { return desk.Viewable(w) && desk.OnTaskbar(w); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return monitor.ShowMinimize() == '0'; }, kLong));

  // The minimize picture: into the notification area again.
  auto box = desk.Where(w);
  ASSERT_TRUE(box);
  desk.Click(box->left + kMinimizeX, box->top + kMinimizeY);
  EXPECT_TRUE(WaitUntil([&] { return !desk.Viewable(w) && !desk.OnTaskbar(w); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return monitor.ShowMinimize() == '1'; }, kLong));

  // The icon's menu: "Restore".
  at = desk.Where(icon);
  ASSERT_TRUE(at);
  Window menu = OpenMenu(desk, pid, at->left + at->width / 2, at->top + at->height / 2);
  ASSERT_NE(menu, 0u);
  Choose(desk, menu, 2);
  EXPECT_TRUE(WaitUntil([&] { return desk.Viewable(w) && desk.OnTaskbar(w); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return monitor.ShowMinimize() == '0'; }, kLong));

  // "Exit": the closing pop-up's seconds, then the program ends and the UPS is told to cancel its test.
  ASSERT_TRUE(WaitUntil([&] { return monitor.Polling(); }, kLong)) << monitor.UpsLog();
  menu = OpenMenu(desk, pid, at->left + at->width / 2, at->top + at->height / 2);
  ASSERT_NE(menu, 0u);
  Choose(desk, menu, 4);
  EXPECT_EQ(monitor.Program().Wait(kLong), std::optional<int>(0)) << monitor.Program().Stderr();
  EXPECT_TRUE(monitor.CancelTestSent()) << monitor.UpsLog();
  EXPECT_EQ(monitor.ShowMinimize(), '0');
}

// Without a notification area: the window is dragged by its top strip, an Alt
// key shuts its input off for a second, minimizing leaves it on the taskbar,
// the taskbar brings it back, and the menu (with "Exit") opens from the strip.
TEST(WindowOnX11, WithoutANotificationAreaTheWindowIsDraggedGuardedMinimizedToTheTaskbarAndEndedFromItsStrip) {
  Desktop desktop(false);
  Desk desk;
  Monitor monitor;
  const pid_t pid = monitor.Program().pid();
  const Window w = MainWindow();
  ASSERT_NE(w, 0u) << monitor.Program().Stderr();
  ASSERT_TRUE(WaitUntil([&] { return desk.Viewable(w); }, kLong));
  ASSERT_TRUE(WaitUntil([&] { return monitor.Polling(); }, kLong)) << monitor.UpsLog();

  // A drag in small steps, as a hand makes it: the window follows the mouse by its delta.
  auto start = desk.Where(w);
  ASSERT_TRUE(start);
  desk.MoveTo(start->left + kStripX, start->top + kStripY);
  desk.Press(Button1);
  for (int step = 1; step <= 12; ++step) desk.MoveTo(start->left + kStripX + 5 * step, start->top + kStripY + 3 * step);
  desk.Release(Button1);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = desk.Where(w);
        return now && now->left == start->left + 60 && now->top == start->top + 36;
      },
      kLong))
      << "now at " << desk.Where(w)->left << "," << desk.Where(w)->top << ", was " << start->left << ","
      << start->top;

  auto box = desk.Where(w);
  ASSERT_TRUE(box);
  auto settingShown = [&] { return desk.Pixel(box->left + kComOneX, box->top + kComOneY) == kLime; };
  // The settings pages and the Help page as the user sees them, kept for the
  // README (build/test-artifacts), once the window shows the UPS's readings:
  // the tab opens page 1; the buttons bring the others.
  ASSERT_TRUE(WaitUntil([&] { return monitor.Polling(5); }, kLong)) << monitor.UpsLog();
  const std::string folder = std::string(MG_BUILD_DIR) + "/test-artifacts";
  fs::create_directories(folder);
  desk.Click(box->left + kSettingTabX, box->top + kSettingTabY);
  desk.MoveTo(box->left + kQuietX, box->top + kQuietY);
  ASSERT_TRUE(WaitUntil(settingShown, kLong));
  QImage shot = desk.Picture(box->left, box->top, 640, 400);
  shot.save(QString::fromStdString(folder + "/settings-page1-xvfb.png"));
  const struct {
    int x, y;
    const char* file;
  } views[] = {{kPageTwoX, kPageTwoY, "settings-page2-xvfb.png"},
               {kPageThreeX, kPageThreeY, "settings-page3-xvfb.png"},
               {kHelpTabX, kHelpTabY, "help-page-xvfb.png"}};
  for (const auto& view : views) {
    const QImage before = shot.copy(kPageArea);
    desk.Click(box->left + view.x, box->top + view.y);
    desk.MoveTo(box->left + kQuietX, box->top + kQuietY);
    EXPECT_TRUE(WaitUntil(
        [&] {
          shot = desk.Picture(box->left, box->top, 640, 400);
          return shot.copy(kPageArea) != before;
        },
        kLong))
        << view.file;
    // The alarms page shows the delivered switches, all on.
    if (view.x == kPageTwoX && view.y == kPageTwoY) {
      EXPECT_EQ(shot.pixel(kAlarmOneX, kAlarmOneY) & 0xFFFFFF, kLime);
    }
    shot.save(QString::fromStdString(folder + "/" + view.file));
  }

  desk.Click(box->left + kQuietX, box->top + kQuietY);  // the window has the keyboard

  // A key with Alt (Alt alone here) and at once a click on the "Setting" tab: the click is not taken.
  desk.Click(box->left + kInfoTabX, box->top + kInfoTabY);
  ASSERT_TRUE(WaitUntil([&] { return !settingShown(); }, kLong));
  desk.Key(XK_Alt_L, true);
  desk.Key(XK_Alt_L, false);
  desk.Click(box->left + kSettingTabX, box->top + kSettingTabY);
  EXPECT_FALSE(WaitUntil(settingShown, 1500)) << "the tab was taken while the window should be disabled";
  // A second later the window takes the mouse again.
  EXPECT_TRUE(WaitUntil(
      [&] {
        desk.Click(box->left + kSettingTabX, box->top + kSettingTabY);
        return WaitUntil(settingShown, 500);
      },
      kLong));
  // Any other key leaves the window as it is.
  desk.Click(box->left + kInfoTabX, box->top + kInfoTabY);
  ASSERT_TRUE(WaitUntil([&] { return !settingShown(); }, kLong));
  desk.Key(XK_a, true);
  desk.Key(XK_a, false);
  desk.Click(box->left + kSettingTabX, box->top + kSettingTabY);
  EXPECT_TRUE(WaitUntil(settingShown, kLong));

  // Minimized, it stays on the taskbar; the taskbar brings it back.
  desk.Click(box->left + kMinimizeX, box->top + kMinimizeY);
  EXPECT_TRUE(WaitUntil([&] { return desk.WmState(w) == 3L && !desk.Viewable(w); }, kLong));
  EXPECT_TRUE(desk.OnTaskbar(w));
  EXPECT_TRUE(WaitUntil([&] { return monitor.ShowMinimize() == '1'; }, kLong));
  desk.Activate(w);
  EXPECT_TRUE(WaitUntil([&] { return desk.WmState(w) == 1L && desk.Viewable(w); }, kLong));
  EXPECT_TRUE(WaitUntil([&] { return monitor.ShowMinimize() == '0'; }, kLong));

  // A right click on the strip opens the menu; "Exit" ends the program.
  box = desk.Where(w);
  ASSERT_TRUE(box);
  const Window menu = OpenMenu(desk, pid, box->left + kStripX, box->top + kStripY);
  ASSERT_NE(menu, 0u);
  Choose(desk, menu, 4);
  EXPECT_EQ(monitor.Program().Wait(kLong), std::optional<int>(0)) << monitor.Program().Stderr();
  EXPECT_TRUE(monitor.CancelTestSent()) << monitor.UpsLog();
}
