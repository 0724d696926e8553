// Power-off and program starts on the real system calls, against a private
// D-Bus daemon standing in for the system bus and scripts standing in for
// systemctl: nothing here can reach the machine's own power.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dry_run.h"
#include "platform/linux/spawn_processes.h"
#include "platform/linux/system_power.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"

using platform::ActionResult;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Writes body under a /bin/sh shebang and sets mode 0755 so the file can be run directly as a
// program; returns its path for SystemPower or Start to use.
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.file(name);
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

// Checks every 10 ms for up to 200 tries, so it gives up after about two seconds; returns true as
// soon as the path exists.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A socket path that does not exist, so SystemPower cannot reach logind and must take its
// systemctl path.
const std::string kNoBus = "unix:path=/nonexistent/mainsguard-test-bus";

}  // namespace

// Unset, empty and "0" turn dry run off, only the exact text "power" limits it to power, and any
// other value, including "Power", turns it fully on: the match is case-sensitive.
TEST(DryRunLevel, ReadFromTheEnvironmentValue) {
  struct Case {
    const char* value;
    platform::DryRunLevel level;
  } cases[] = {{nullptr, platform::DryRunLevel::Off},       {"", platform::DryRunLevel::Off},
               {"0", platform::DryRunLevel::Off},           {"1", platform::DryRunLevel::All},
               {"power", platform::DryRunLevel::PowerOnly}, {"yes", platform::DryRunLevel::All},
               {"Power", platform::DryRunLevel::All}};
  // A null pointer cannot be streamed, so that case is labelled "unset" in the failure message.
  for (const auto& c : cases) EXPECT_EQ(platform::ParseDryRunLevel(c.value), c.level) << (c.value ? c.value : "unset");
}

// DryRunPower wraps a real SystemPower whose systemctl is a script that would touch the marker, so
// the result text must name both the logind call it would make and the systemctl fallback.
TEST(DryRunPower, SaysWhatItWouldDoAndDoesNothing) {
  TempDir dir;
  const std::string marker = dir.file("ran");
  platform::SystemPower real(kNoBus, Script(dir, "systemctl", "touch " + marker));
  platform::DryRunPower dry(real);
  ActionResult result = dry.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::DryRun);
  EXPECT_NE(result.text.find("PowerOff(interactive=false)"), std::string::npos) << result.text;
  EXPECT_NE(result.text.find("systemctl poweroff"), std::string::npos) << result.text;

  platform::DryRunProcesses processes;
  result = processes.Start(Script(dir, "helper", "touch " + marker), {"a", "b"});
  EXPECT_EQ(result.outcome, ActionResult::Outcome::DryRun);
  EXPECT_NE(result.text.find("helper a b"), std::string::npos) << result.text;
  // The pause gives a wrongly started helper time to create the marker before its absence is
  // checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a dry run started something";
}

TEST(SystemPower, LogindUnreachableAndNoSystemctlIsAFailureNamingBoth) {
  platform::SystemPower power(kNoBus, "/nonexistent/systemctl");
  ActionResult result = power.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Failed);
  EXPECT_NE(result.text.find("logind unreachable"), std::string::npos) << result.text;
  // The failure text carries the configured systemctl path followed by "poweroff".
  EXPECT_NE(result.text.find("/nonexistent/systemctl poweroff could not be started"), std::string::npos) << result.text;
}

TEST(SystemPower, FallsBackToSystemctlAndReadsItsExitCode) {
  TempDir dir;
  const std::string args = dir.file("args");
  // The script saves its arguments to a file, so reading "poweroff\n" back proves exactly one
  // argument, poweroff, was passed.
  platform::SystemPower accepting(kNoBus, Script(dir, "ok", "echo \"$@\" > " + args));
  ActionResult result = accepting.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Done) << result.text;
  EXPECT_EQ(ReadFile(args), "poweroff\n");

  platform::SystemPower refusing(kNoBus, Script(dir, "no", "exit 1"));
  result = refusing.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Failed);
  EXPECT_NE(result.text.find("exit code 1"), std::string::npos) << result.text;

  // The third argument, 300, bounds how long PowerOff waits; exec makes the 30 s sleep the process
  // itself, so only that bound ends the call, and the result must say "no answer".
  platform::SystemPower hanging(kNoBus, Script(dir, "hang", "exec sleep 30"), 300);
  result = hanging.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Failed);
  EXPECT_NE(result.text.find("no answer"), std::string::npos) << result.text;
}

// A stand-in for logind on a private bus, answering from a thread of its own
// (the power service's call blocks the test's thread).
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  // Atomic because the slot runs on the fake's own thread while the test thread reads these;
  // lastInteractive stays -1 until the first call.
  std::atomic<int> calls{0};
  std::atomic<int> lastInteractive{-1};
 public slots:
  // Exported through ExportAllSlots under the interface named in Q_CLASSINFO; records the
  // interactive flag as 1 or 0 and counts the call.
  void PowerOff(bool interactive) {
    lastInteractive = interactive ? 1 : 0;
    ++calls;
  }
};

class LogindOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bus socket lives in the temp dir, so each test gets its own daemon.
    address = "unix:path=" + dir.file("bus");
    const std::string config = dir.file("bus.conf");
    // A session-type bus that lets any connection own any name and send anywhere, so the fake may
    // take org.freedesktop.login1 without system-bus policy.
    WriteFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>" +
                  address +
                  "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                  "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    daemon = std::make_unique<testing_support::ChildProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config}, dir.path());
    // The daemon creates its socket only once it listens; connecting earlier would fail.
    ASSERT_TRUE(WaitForFile(dir.file("bus")));
    // The thread is started and the fake moved onto it, so the lambda below runs there and the
    // connection belongs to that thread, leaving the test thread free to block inside PowerOff.
    thread.start();
    logind.moveToThread(&thread);
    bool ready = false;
    // BlockingQueuedConnection makes SetUp wait for registration to finish, which is what makes
    // reading the captured ready afterwards valid.
    QMetaObject::invokeMethod(
        &logind,
        [&] {
          QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), "fake-logind");
          ready = bus.registerService("org.freedesktop.login1") &&
                  bus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots);
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(ready);
  }
  // The connection is closed on the thread that opened it, and only then is that thread stopped.
  void TearDown() override {
    QMetaObject::invokeMethod(
        &logind, [] { QDBusConnection::disconnectFromBus("fake-logind"); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  TempDir dir;
  std::string address;
  std::unique_ptr<testing_support::ChildProcess> daemon;
  QThread thread;
  FakeLogind logind;
};

TEST_F(LogindOnPrivateBus, PowerOffGoesToLogindNotInteractiveAndSystemctlIsNotRun) {
  const std::string marker = dir.file("systemctl-ran");
  platform::SystemPower power(address, Script(dir, "systemctl", "touch " + marker));
  ActionResult result = power.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Done) << result.text;
  EXPECT_EQ(logind.calls, 1);
  EXPECT_EQ(logind.lastInteractive, 0);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST_F(LogindOnPrivateBus, LogindMissingOnTheBusFallsBackToSystemctl) {
  // Only the name is dropped; the object and connection remain, so the call addressed to logind
  // fails on the bus and SystemPower falls back, reporting "logind refused PowerOff".
  QMetaObject::invokeMethod(
      &logind, [] { QDBusConnection("fake-logind").unregisterService("org.freedesktop.login1"); },
      Qt::BlockingQueuedConnection);
  const std::string args = dir.file("args");
  platform::SystemPower power(address, Script(dir, "systemctl", "echo \"$@\" > " + args));
  ActionResult result = power.PowerOff();
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Done) << result.text;
  EXPECT_NE(result.text.find("logind refused PowerOff"), std::string::npos) << result.text;
  EXPECT_EQ(ReadFile(args), "poweroff\n");
}

TEST(SpawnProcesses, StartsWithoutAShellAndReportsAMissingProgram) {
  TempDir dir;
  const std::string out = dir.file("out");
  platform::SpawnProcesses processes;
  // The script prints its argument count and first argument, so "1:two words; rm -rf x" shows the
  // text arrived as one argument, with no shell splitting it or running the part after the
  // semicolon.
  ActionResult result = processes.Start(Script(dir, "helper", "echo \"$#:$1\" > " + out), {"two words; rm -rf x"});
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Done) << result.text;
  ASSERT_TRUE(WaitForFile(out));
  // The file can appear before echo has finished writing it, so the read waits a little longer.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(out), "1:two words; rm -rf x\n");

  // Starting a missing program fails at once, and the system's error text appears in the result.
  result = processes.Start(dir.file("missing"), {});
  EXPECT_EQ(result.outcome, ActionResult::Outcome::Failed);
  EXPECT_NE(result.text.find("No such file"), std::string::npos) << result.text;
}

#include "power_test.moc"
