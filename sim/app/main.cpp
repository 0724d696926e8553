// upssim: a UPS on a pseudo-terminal (and, if asked, a fake hidraw device)
// for trying the monitor without a UPS. Prints the port's path on the first
// line, then takes commands on standard input (see "help").
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "sim/app/control_panel.h"
#include "sim/app/pty_host.h"
#include "sim/app/runner.h"
#include "sim/console.h"
#include "sim/ups.h"

namespace {

// Self-pipe for signals: OnSignal writes one byte into end [1], and the poll loop or the panel's
// notifier watches end [0], so a signal arrives as ordinary readable input; both ends stay -1
// until main opens the pipe.
int signalPipe[2] = {-1, -1};

// Only write() is called here, which is async-signal-safe; the pipe is non-blocking, so a full
// pipe drops the byte instead of blocking the handler, and the result is discarded.
void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &c, 1);
}

// Printed on standard output for --help, and on standard error with exit status 2 for any bad
// command line.
const char* const kUsage =
    "usage: upssim [options]\n"
    "  --type standby|online   kind of UPS (standby)\n"
    "  --battery 12|24|36|48   battery voltage (12)\n"
    "  --rated VOLTS           rated output voltage (230)\n"
    "  --load PERCENT          load at start (30)\n"
    "  --speed FACTOR          battery charges and drains FACTOR times faster (1)\n"
    "  --delay MS              answer delay (50)\n"
    "  --nak                   answer unknown requests with (NAK instead of silence\n"
    "  --link PATH             make PATH a symbolic link to the serial port (e.g. build/app/ports/com1)\n"
    "  --hid-tree DIR          also serve as a USB HID device under DIR (sys/class/hidraw, dev/hidraw0)\n"
    "  --no-serial             no serial port (with --hid-tree)\n"
    "  --panel                 open the control panel window\n"
    "  --verbose               log requests and answers on standard error\n"
    "  --quirk NAME            answer like some real units (repeatable): no-temperature pack-voltage\n"
    "                          short-status identity-34 identity-nak identity-silent ratings-nocr echo\n"
    "  --answer REQ=TEXT       serve TEXT for request REQ (\\r and \\xNN escapes; repeatable)\n";

// Accepts only text that from_chars reads completely as a double: "12" passes, while "12x", " 12"
// and "" fail, because p must reach the end and leading whitespace is not skipped.
bool ParseNumber(const char* text, double& value) {
  const char* end = text + std::strlen(text);
  const auto [p, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && p == end;
}

// Fields the command line does not set keep their defaults.
struct Options {
  sim::UpsConfig ups;
  sim::HostOptions host;
  bool panel = false;
};

// Returns false (after saying why) on a bad command line.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as this option's value and moves i past it, so the loop does not
    // read it again as an option; null when the option is the last argument.
    const auto value = [&]() -> const char* {
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    double n = 0;
    // Stores the value in n and checks lo <= n <= hi; false when the value is missing or is not a
    // number.
    const auto number = [&](double lo, double hi) {
      const char* v = value();
      return v && ParseNumber(v, n) && n >= lo && n <= hi;
    };
    if (a == "--type") {
      const char* v = value();
      if (!v || (std::strcmp(v, "standby") != 0 && std::strcmp(v, "online") != 0)) return false;
      o.ups.type = std::strcmp(v, "standby") == 0 ? sim::UpsType::Standby : sim::UpsType::OnLine;
    } else if (a == "--battery") {
      // The range and the two checks leave only 12, 24, 36 and 48: 30 fails the multiple-of-12
      // test, and 24.5 fails the whole-number test even though the cast truncates it to 24.
      if (!number(12, 48) || static_cast<int>(n) % 12 != 0 || n != static_cast<int>(n)) return false;
      o.ups.batteryVolts = static_cast<int>(n);
    } else if (a == "--rated") {
      if (!number(90, 260)) return false;
      o.ups.ratedVoltage = n;
    } else if (a == "--load") {
      if (!number(0, 100)) return false;
      o.ups.loadPercent = n;
    } else if (a == "--speed") {
      if (!number(0, 10000)) return false;
      o.ups.speed = n;
    } else if (a == "--delay") {
      if (!number(0, 60000)) return false;
      // Fractions are truncated: 50.9 becomes 50.
      o.ups.answerDelayMs = static_cast<int>(n);
    } else if (a == "--nak") {
      o.ups.nakUnknown = true;
    } else if (a == "--link") {
      const char* v = value();
      if (!v) return false;
      o.host.linkPath = v;
    } else if (a == "--hid-tree") {
      const char* v = value();
      if (!v) return false;
      o.host.hidTree = v;
    } else if (a == "--no-serial") {
      o.host.serial = false;
    } else if (a == "--panel") {
      o.panel = true;
    } else if (a == "--verbose") {
      o.host.verbose = true;
    } else if (a == "--quirk") {
      const char* v = value();
      // An unknown name fails the whole command line; each valid --quirk adds one more.
      const auto quirk = v ? sim::QuirkFromName(v) : std::nullopt;
      if (!quirk) return false;
      o.ups.quirks.insert(*quirk);
    } else if (a == "--answer") {
      const char* v = value();
      const char* equals = v ? std::strchr(v, '=') : nullptr;
      // Needs an '=' that is not the first character, so the request part is never empty; the text
      // after it may be empty. A later --answer for the same request replaces the earlier one.
      if (!equals || equals == v) return false;
      o.ups.answers[std::string(v, equals)] = sim::Unescape(equals + 1);
    } else {
      // Any unrecognised argument, including a bare value, makes the command line bad.
      return false;
    }
  }
  return true;
}

// Each pass waits on the host's terminals, standard input and the signal pipe for at most the
// runner's timeout, then ticks, so the UPS advances and due answers go out even when nothing was
// read.
int RunConsole(sim::Runner& runner) {
  while (!runner.Done()) {
    std::vector<pollfd> fds;
    for (int fd : runner.Fds()) fds.push_back({fd, POLLIN, 0});
    fds.push_back({signalPipe[0], POLLIN, 0});
    const int n = poll(fds.data(), fds.size(), runner.TimeoutMs());
    // A poll interrupted by a signal goes round again, and the signal's byte is then seen in the
    // pipe; any other error ends the loop. On a timeout every revents is zero, so only the tick
    // runs.
    if (n < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      // POLLHUP and POLLERR count too, so a hung-up standard input reaches OnReadable, whose
      // failing read retires it.
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (p.fd == signalPipe[0])
        runner.Quit();
      else
        runner.OnReadable(p.fd);
    }
    runner.Tick();
  }
  return 0;
}

// Qt's event loop takes poll's place: socket notifiers and a single-shot timer all call the same
// turn, which ticks, quits if needed, rebuilds the notifiers when the descriptors changed and
// rearms the timer.
int RunPanel(int argc, char** argv, sim::Runner& runner, sim::Console& console, sim::Ups& ups, const sim::Host& host) {
  // On X11 like the monitor, also on a Wayland session: there a window cannot
  // place itself, and the panel sits beside the monitor's window.
  std::vector<char*> toolkitArgv(argv, argv + argc);
  // Writable arrays because QApplication takes char**; declared before app, they outlive it.
  char platformOption[] = "-platform", platformName[] = "xcb";
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  // Appends -platform xcb unless QT_QPA_PLATFORM asks for offscreen or minimal, the headless
  // platforms; any other setting, wayland included, gives way to the appended option.
  if (!qpa || (std::strcmp(qpa, "offscreen") != 0 && std::strcmp(qpa, "minimal") != 0)) {
    toolkitArgv.push_back(platformOption);
    toolkitArgv.push_back(platformName);
  }
  // The count covers only real arguments; the null pushed after it ends the array in the C
  // convention.
  int toolkitArgc = static_cast<int>(toolkitArgv.size());
  toolkitArgv.push_back(nullptr);
  QApplication app(toolkitArgc, toolkitArgv.data());
  std::string portText = "Serial port: " + (host.SerialPath().empty() ? "none" : host.SerialPath());
  if (!host.HidPath().empty()) portText += "    HID device: " + host.HidPath();
  sim::ControlPanel panel(console, ups, sim::MonotonicMs, portText);
  // Events that Tick reports on standard output also appear in the panel.
  runner.onEvent = [&panel](const std::string& event) { panel.AddEvent(event); };

  QTimer wake;
  wake.setSingleShot(true);
  // One notifier per descriptor; all made anew when the descriptors change
  // (a HID cable pulled or plugged, standard input at its end).
  std::vector<QSocketNotifier*> notifiers;
  // Starts at -1 so the first watch() builds the notifiers.
  int generation = -1;
  // Declared before watch so the notifier handlers can capture it by reference; it is assigned
  // below.
  std::function<void()> turn;
  const auto watch = [&] {
    if (runner.Generation() == generation) return;
    generation = runner.Generation();
    // Old notifiers are disabled at once and deleted later: one of them may be the notifier whose
    // handler is running right now, and the isEnabled check makes any activation still queued for
    // it do nothing.
    for (QSocketNotifier* old : notifiers) {
      old->setEnabled(false);
      old->deleteLater();
    }
    notifiers.clear();
    for (int fd : runner.Fds()) {
      auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
      QObject::connect(notifier, &QSocketNotifier::activated, [&, fd, notifier] {
        if (!notifier->isEnabled()) return;
        runner.OnReadable(fd);
        // After a read, the turn also rebuilds the notifiers if that read changed the descriptors,
        // as when standard input reaches its end.
        turn();
      });
      notifiers.push_back(notifier);
    }
  };
  turn = [&] {
    runner.Tick();
    // Either a runner that is done (a signal, or the end of standard input when it is set to quit)
    // or a quit seen by the console ends the event loop.
    if (runner.Done() || console.QuitRequested()) {
      app.quit();
      return;
    }
    watch();
    // TimeoutMs is clamped to 0..kTickMs, so the timer fires at the latest one tick period from
    // now.
    wake.start(runner.TimeoutMs());
  };
  QObject::connect(&wake, &QTimer::timeout, turn);
  panel.afterCommand = [&] { turn(); };

  // SIGINT, SIGTERM and SIGHUP end the event loop; main then removes the links and the HID tree.
  QSocketNotifier stopRequest(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&stopRequest, &QSocketNotifier::activated, [&] { app.quit(); });

  // The monitor's window opens at 93,107 and is 640 wide; beside it, the
  // panel leaves the monitor in sight while the plug is pulled.
  panel.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    // x = 93 + 640 + 16 = 749: the monitor's right edge plus a 16-pixel gap, level with its top.
    const QPoint besideMonitor(93 + 640 + 16, 107);
    // On a narrow screen the panel gives up width it can spare rather than
    // cover the monitor.
    const int roomBeside = room.right() - besideMonitor.x();
    // Example: with the available area's right edge at 1279, roomBeside is 530; a panel with a 500
    // minimum and 600 natural width shrinks to 530 and moves, while one whose minimum exceeds 530
    // is left where the window system puts it.
    if (panel.minimumSizeHint().width() <= roomBeside) {
      if (panel.width() > roomBeside) panel.resize(roomBeside, panel.height());
      panel.move(besideMonitor);
    }
  }
  panel.show();
  // The first turn ticks, creates the notifiers and starts the timer before the loop begins.
  turn();
  app.exec();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help only as the sole argument; anywhere else, --help is an unknown option and prints the
  // usage on standard error with status 2.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  // Both ends are close-on-exec and non-blocking; without the pipe no signal could stop the
  // simulator, so it exits with status 1.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, OnSignal);
  // A write to a terminal whose reader is gone then fails with EPIPE instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  sim::Ups ups(options.ups, sim::MonotonicMs());
  std::unique_ptr<sim::Host> host;
  try {
    // Throws when a terminal, link or HID tree cannot be made, or when there is nothing to serve;
    // the message is printed and the exit status is 1.
    host = std::make_unique<sim::Host>(ups, options.host);
  } catch (const std::exception& e) {
    std::cerr << "upssim: " << e.what() << "\n";
    return 1;
  }
  host->log = [](const std::string& text) { std::cerr << text << "\n"; };
  // The console's cable and serial-port hooks forward to the host; they capture the host pointer
  // by reference, which stays valid until host.reset() below, after the runner has finished.
  sim::Console console(ups,
                       {[&](bool plugged) { host->SetCablePlugged(plugged); }, [&] { return host->CablePlugged(); },
                        [&](bool present) { return host->SetSerialPortPresent(present); }});

  // The first line is the port, for scripts that start the simulator.
  std::cout << host->PortPath() << std::endl;
  // With both a serial port and a HID tree, the serial port is the first line and the HID node
  // comes second; with HID alone, the node is already the first line through PortPath.
  if (!options.host.hidTree.empty() && options.host.serial) std::cout << "hid: " << host->HidPath() << std::endl;

  // Under the panel, standard input often is /dev/null (a background job):
  // its end must not end the simulator.
  sim::Runner runner(ups, *host, console, std::cout, STDIN_FILENO, !options.panel);
  const int rc = options.panel ? RunPanel(argc, argv, runner, console, ups, *host) : RunConsole(runner);
  host.reset();  // removes the links and the HID tree
  return rc;
}
