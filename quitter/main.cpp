// Closes a running monitor (and any window with one of two older titles),
// for example before its files are replaced: each window is asked to close as
// its close button would, and the program waits until it is gone. It reads
// no arguments, prints nothing and always ends with 0.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Looked for in this order; the monitor's own guard knows the same three.
const char* const kTitles[] = {"Mainsguard20", "Mainsguard31", "MainsguardRunning"};

// A window can vanish between two requests: such errors are expected.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string TitleOf(Display* d, Window w) {
  Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// The top-level windows: those the window manager lists first, then every
// window of the tree (a window hidden in the notification area is not listed).
std::vector<Window> TopLevelWindows(Display* d) {
  std::vector<Window> windows;
  Window root = DefaultRootWindow(d);
  Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, root, clientList, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (type == XA_WINDOW && format == 32) {
      auto* ids = reinterpret_cast<unsigned long*>(data);
      windows.assign(ids, ids + count);
    }
    XFree(data);
  }
  // Two levels: the clients themselves, and clients inside a window manager's frames.
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &r, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      windows.push_back(children[i]);
      Window r2 = 0, p2 = 0, *inner = nullptr;
      unsigned m = 0;
      if (XQueryTree(d, children[i], &r2, &p2, &inner, &m)) {
        for (unsigned j = 0; j < m; ++j) windows.push_back(inner[j]);
        if (inner) XFree(inner);
      }
    }
    if (children) XFree(children);
  }
  return windows;
}

Window FindByTitle(Display* d, const std::string& title) {
  for (Window w : TopLevelWindows(d))
    if (TitleOf(d, w) == title) return w;
  return 0;
}

bool Exists(Display* d, Window w) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(d, w, &attributes) != 0;
}

void AskToClose(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// Until the window is destroyed, bounded: a program that does not close
// stays open and the closer goes on.
void WaitUntilGone(Display* d, Window w) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    XSync(d, False);
    if (!Exists(d, w)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main() {
  XSetErrorHandler(IgnoreErrors);
  if (Display* d = XOpenDisplay(nullptr)) {
    for (const char* title : kTitles) {
      if (Window w = FindByTitle(d, title)) {
        AskToClose(d, w);
        WaitUntilGone(d, w);
      }
    }
    XCloseDisplay(d);
  }
  // The closed programs finish ending meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return 0;
}
