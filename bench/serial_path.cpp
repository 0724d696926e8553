// The serial path under a normal load: one query a second against a device on
// a pseudo-terminal that answers like a UPS, through the transport window and
// the serial component, for a minute (or the seconds given). Prints the CPU
// time the monitor side used; the answering device runs in a child process
// and is not counted.
//
//   serial_path [seconds]
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/application.h"
#include "framework/timer.h"
#include "monitor/link/trans_form.h"
#include "platform/linux/hidraw_devices.h"
#include "platform/linux/linux_platform.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A canned UPS: answers each request line after a few milliseconds, as the
// real one does at 2400 baud.
[[noreturn]] void Answer(int master) {
  std::string request;
  char c;
  for (;;) {
    ssize_t r = read(master, &c, 1);
    if (r <= 0) _exit(0);
    request += c;
    if (c != '\r') continue;
    std::string answer;
    if (request == "Q1\r")
      answer = "(229.8 229.8 229.8 016 50.0 13.7 25.0 00001001\r";
    else if (request == "I\r")
      answer = "#UPS VENDOR       MODEL-1000 V2.10\r";
    else if (request == "F\r")
      answer = "#220.0 004 012.0 50.0\r";
    request.clear();
    usleep(20000);
    if (!answer.empty() && write(master, answer.data(), answer.size()) < 0) _exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pty");
    return 1;
  }
  const std::string slave = ptsname(master);
  int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  // Held open to the end: a master whose slave has no opener reads EIO.
  const int slaveHold = fd;

  pid_t device = fork();
  if (device == 0) Answer(master);

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char cwd[4096];
  platform::LinuxPlatform linux(false, getcwd(cwd, sizeof cwd) ? cwd : ".");
  platform::HidrawDevices noHid("/nonexistent/sys", "/nonexistent/dev");  // real HID devices stay untouched
  auto services = linux.services();
  services.hid = &noHid;
  platform::Install(services);
  QApplication qt(argc, argv);
  int lines = 0, queries = 0;
  double used = 0;
  {
    framework::Application app("serial_path");
    TTransForm form;
    form.OnLineReceived = [&](std::string) { ++lines; };
    form.SetPortName(slave);
    form.SetBaud(2400);
    form.OpenLink();
    if (!form.Comm1->Enabled()) {
      std::fprintf(stderr, "cannot open %s\n", slave.c_str());
      return 1;
    }
    framework::Timer poll("poll", 1000, true);
    poll.SetOnTimer([&] {
      form.SendQuery("Q1\r");
      ++queries;
    });
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
    const double start = CpuSeconds();
    QCoreApplication::exec();
    used = CpuSeconds() - start;
    form.CloseLink();
  }
  close(slaveHold);
  kill(device, SIGTERM);
  waitpid(device, nullptr, 0);
  std::printf("serial path: %d s, %d queries, %d lines, monitor CPU %.3f s (%.2f ms per query)\n", seconds, queries,
              lines, used, queries ? used * 1000.0 / queries : 0.0);
  return lines > 0 ? 0 : 1;
}
