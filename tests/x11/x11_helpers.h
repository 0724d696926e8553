#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// A window of "another program" on the test's X server: its own connection,
// a title set the way toolkits set it.
class ForeignWindow {
 public:
  explicit ForeignWindow(const std::string& title, bool mapped = true) {
    display_ = XOpenDisplay(nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 100, 60, 0, 0, 0);
    XStoreName(display_, window_, title.c_str());
    Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (mapped) XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~ForeignWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  Window id() const { return window_; }

 private:
  Display* display_;
  Window window_;
};

// The shown window with this exact title that belongs to a process (toolkits
// also keep small hidden windows named after the application).
inline Window FindShownWindowOf(const std::string& title, long pid) {
  Display* d = XOpenDisplay(nullptr);
  Window found = 0, root, parent, *children = nullptr;
  unsigned n = 0;
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      if (!XFetchName(d, children[i], &name) || !name) continue;
      bool same = title == name;
      XFree(name);
      XWindowAttributes attrs{};
      if (!same || !XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                             &data) == Success && data) {
        if (count == 1 && static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
        XFree(data);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return found;
}

// Asks a window to close as a window manager's close button does.
inline void SendDeleteWindow(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
}

// A window manager has taken the screen (it names its check window on the root).
inline bool WindowManagerRunning() {
  Display* d = XOpenDisplay(nullptr);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                  False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               data && count == 1;
  if (data) XFree(data);
  XCloseDisplay(d);
  return found;
}

// A program by its name, as the shell finds it.
inline std::string OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return program;
}
