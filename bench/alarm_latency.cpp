// Mains failure to alarm pop-up on screen, measured from outside the monitor:
// the simulator on a pseudo-terminal (answers paced as a 2400-baud line),
// the monitor with dry run on a private X server with a window manager. Each
// run pulls the plug in the simulator and times until the screen shows the
// pop-up's picture at its place; then the mains comes back and the pop-up is
// closed by a click on its button (inside the private server). Each run is
// split into the wait for the simulator's next status poll and the rest
// (the answer on the line, the wait for the refresh tick, the pop-up's
// paint); the identity and ratings requests sent near the failure are shown
// (they go out between two status polls and take no poll's place).
// usage: alarm_latency APP_DIR [RUNS]
#include <QImage>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<pid_t> children;

void StopChildren() {
  for (auto it = children.rbegin(); it != children.rend(); ++it) kill(*it, SIGTERM);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  children.clear();
}

// Starts a program; its standard input is the returned pipe end when wanted.
pid_t Start(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out, int* stdinFd) {
  int in[2] = {-1, -1};
  if (stdinFd && pipe(in) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    if (stdinFd) {
      dup2(in[0], 0);
      close(in[1]);
    }
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (stdinFd) {
    close(in[0]);
    *stdinFd = in[1];
  }
  children.push_back(pid);
  return pid;
}

void Say(int fd, const std::string& line) {
  if (write(fd, line.data(), line.size()) < 0) std::perror("simulator");
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: alarm_latency APP_DIR [RUNS]\n");
    return 2;
  }
  const std::string app = fs::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  const std::string work = fs::temp_directory_path() / ("alarm-latency-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::copy(app + "/pictures", work + "/pictures", fs::copy_options::recursive);
  fs::copy(app + "/Mainsguard Help", work + "/Mainsguard Help", fs::copy_options::recursive);
  // Nothing but the failure's own alarm: no countdown, no pop-up for the mains coming back.
  {
    std::string settings;
    for (const char* line : {"Com Port=1", "Save Auto=0", "Shutdown Auto=0", "Shutdown UPS=0",
                             "Show Utility Fault Dialog=1", "Show Battery Low Dialog=1",
                             "Show Utility Resume Dialog=0", "Show Battery Resume Dialog=1", "Show UPS Fault Dialog=1",
                             "Utility Fault Shutdown Time=2", "Battery Low Shutdown Time=1", "UPS Shutdown gap=1",
                             "Show Minimize=0"})
      settings += std::string(line) + "\r\n";
    FILE* f = std::fopen((work + "/pictures/Setting.env").c_str(), "wb");
    std::fwrite(settings.data(), 1, settings.size(), f);
    std::fclose(f);
  }

  // A private X server and a window manager.
  int fds[2];
  if (pipe(fds) != 0) return 1;
  pid_t xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  children.push_back(xvfb);
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    StopChildren();
    return 1;
  }
  Start({"openbox", "--sm-disable"}, work, work + "/openbox.out", nullptr);
  std::this_thread::sleep_for(std::chrono::seconds(1));

  // The simulator logs every request; the polls are timed as they arrive, so
  // each run splits into the wait for the next poll and poll to screen.
  const std::string simLog = work + "/sim.fifo";
  mkfifo(simLog.c_str(), 0600);
  int sim = -1;
  Start({app + "/upssim", "--verbose", "--link", work + "/ports/com1"}, work, simLog, &sim);
  std::mutex pollsLock;
  std::vector<Clock::time_point> polls;
  std::vector<std::pair<Clock::time_point, std::string>> commands;  // requests other than polls
  std::thread reader([&] {
    FILE* in = std::fopen(simLog.c_str(), "r");
    if (!in) return;
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
      const std::string text(line);
      if (text.find("serial <- ") == std::string::npos) continue;
      std::lock_guard<std::mutex> hold(pollsLock);
      if (text.find("<- Q1") != std::string::npos)
        polls.push_back(Clock::now());
      else
        commands.emplace_back(Clock::now(), text.substr(text.find("<- ") + 3, text.find_last_not_of("\r\n") - text.find("<- ") - 2));
    }
    std::fclose(in);
  });
  reader.detach();
  auto firstPollAfter = [&](Clock::time_point t) {
    std::lock_guard<std::mutex> hold(pollsLock);
    for (auto p : polls)
      if (p > t) return p;
    return t;
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  setenv("MAINSGUARD_DRY_RUN", "1", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  Start({app + "/mainsguard"}, work, work + "/monitor.out", nullptr);
  std::this_thread::sleep_for(std::chrono::seconds(15));  // found on COM1, readings settled

  // Points of the pop-up where its two pictures have their own colours.
  QImage first(QString::fromStdString(work + "/pictures/ac_fail_1A.jpg"));
  QImage second(QString::fromStdString(work + "/pictures/ac_fail_2A.jpg"));
  const int left = 198, top = 168;
  std::vector<std::pair<int, int>> points = {{20, 20}, {60, 30}, {130, 30}, {200, 60}, {30, 110}, {220, 115}};
  auto shown = [&] {
    int matches = 0;
    for (auto [x, y] : points) {
      XImage* im = XGetImage(d, DefaultRootWindow(d), left + x, top + y, 1, 1, AllPlanes, ZPixmap);
      const unsigned long p = im ? XGetPixel(im, 0, 0) & 0xFFFFFF : 0;
      if (im) XDestroyImage(im);
      if (p == (first.pixel(x, y) & 0xFFFFFF) || p == (second.pixel(x, y) & 0xFFFFFF)) ++matches;
    }
    return matches == static_cast<int>(points.size());
  };

  std::mt19937 random(42);
  std::vector<double> times, waits, rests;
  for (int run = 0; run < runs; ++run) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 1000));  // any phase of the poll
    const auto t0 = Clock::now();
    Say(sim, "mains off\n");
    while (!shown() && Clock::now() - t0 < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto t1 = Clock::now();
    const double ms = Ms(t1 - t0);
    const double wait = Ms(firstPollAfter(t0) - t0);
    times.push_back(ms);
    waits.push_back(wait);
    rests.push_back(ms - wait);
    std::printf("run %2d: %7.1f ms = %6.1f ms until the next poll + %6.1f ms from poll to screen\n", run + 1, ms, wait,
                ms - wait);
    {
      std::lock_guard<std::mutex> hold(pollsLock);
      for (auto& [t, text] : commands)
        if (t > t0 - std::chrono::seconds(2) && t < t1)
          std::printf("        %s sent at %+.0f ms\n", text.c_str(), Ms(t - t0));
    }
    std::fflush(stdout);
    Say(sim, "mains on\n");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The pop-up's Close button, clicked inside the private server.
    XTestFakeMotionEvent(d, -1, left + 222, top + 115, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    const auto t2 = Clock::now();
    while (shown() && Clock::now() - t2 < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(d);
  StopChildren();
  fs::remove_all(work);

  auto summary = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    std::printf("%-34s min %5.0f ms, median %5.0f ms, max %5.0f ms\n", what, v.front(), median, v.back());
  };
  std::printf("%zu runs\n", times.size());
  summary("mains failure to pop-up on screen:", times);
  summary("  until the next poll:", waits);
  summary("  poll to pop-up on screen:", rests);
  return 0;
}
