// Which ports the monitor leaves alone, on real pseudo-terminals and files:
// one another program has open, the system console, anything that is not a
// serial line, one the user may not open. Such a port keeps its settings,
// gets nothing written to it, and the transport window says once why.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "monitor/link/trans_form.h"
#include "platform/linux/termios_serial.h"
#include "tests/link/pty_pair.h"
#include "tests/support/process.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;
using link_test::PtyPair;
using testing_support::ChildProcess;
using testing_support::TempDir;
using testing_support::TestPlatform;

namespace {

// What a login prompt or a terminal program leaves on its line.
void SetCooked9600(const std::string& slave) {
  const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ::tcgetattr(fd, &t);
  t.c_lflag |= ECHO | ICANON | ISIG;
  t.c_iflag |= ICRNL;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  ::tcsetattr(fd, TCSANOW, &t);
  ::close(fd);
}

struct LineState {
  speed_t speed;
  tcflag_t lflag, iflag;
  bool operator==(const LineState&) const = default;
};

LineState StateOf(const PtyPair& pty) {
  termios t{};
  ::tcgetattr(pty.Master(), &t);  // a master reports its slave's settings
  return {cfgetospeed(&t), t.c_lflag & (ECHO | ICANON | ISIG), t.c_iflag & ICRNL};
}

// The shell opens the line before it becomes sleep: until the exec, the
// holder goes by the shell's name.
bool HoldsAsSleep(pid_t pid, const std::string& slave) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (fs::read_symlink(proc + "/fd/0", ec) != slave || ec) return false;
  std::ifstream comm(proc + "/comm");
  std::string name;
  std::getline(comm, name);
  return name == "sleep";
}

class PortRules : public ::testing::Test {
 protected:
  void Start(platform::SerialSystemFiles files = {}) {
    driver = std::make_unique<platform::TermiosSerialDriver>(folder.path(), files);
    auto s = tp.services();
    s.serial = driver.get();
    installed = std::make_unique<platform::ScopedServices>(s);
    form = std::make_unique<TTransForm>();
    form->SetBaud(2400);
  }
  void TearDown() override {
    form.reset();
    link_test::SettleUntil(tp, [] { return Comm::TCommEventThread::LiveCount() == 0; });
  }
  std::string Link(int n, const std::string& target) {
    fs::create_directories(folder.path() + "/ports");
    const std::string link = folder.path() + "/ports/com" + std::to_string(n);
    fs::remove(link);
    fs::create_symlink(target, link);
    return link;
  }
  // One pass of the port scan over a port: open, ask, close.
  void ScanPass(const std::string& port) {
    form->SetPortName(port);
    form->OpenLink();
    form->SendQuery("I\r");
    if (form->Comm1->Enabled()) opened.push_back(port);
    form->CloseLink();
  }
  std::vector<std::string> Skips() const {
    std::vector<std::string> out;
    for (const auto& line : form->Memo1->Lines())
      if (line.find(" skipped: ") != std::string::npos) out.push_back(line);
    return out;
  }

  TestPlatform tp;
  TempDir folder;
  std::unique_ptr<platform::TermiosSerialDriver> driver;
  std::unique_ptr<platform::ScopedServices> installed;
  std::unique_ptr<TTransForm> form;
  std::vector<std::string> opened;
};

TEST_F(PortRules, APortAnotherProgramHasOpenIsLeftAsItWasAndNamedOnce) {
  PtyPair pty;
  SetCooked9600(pty.SlavePath());
  const LineState before = StateOf(pty);
  Link(1, pty.SlavePath());
  Start();
  {
    ChildProcess holder({"/bin/sh", "-c", "exec sleep 60 <>" + pty.SlavePath()}, "");
    ASSERT_TRUE(testing_support::WaitUntil([&] { return HoldsAsSleep(holder.pid(), pty.SlavePath()); }, 5000));
    for (int pass = 0; pass < 3; ++pass) ScanPass("COM1");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(pty.Receive(1, 200), "");  // nothing written
    EXPECT_EQ(StateOf(pty), before);     // nor reconfigured
    EXPECT_EQ(Skips(), (std::vector<std::string>{"COM1 skipped: " + folder.path() + "/ports/com1 is in use by sleep (process " +
                                                 std::to_string(holder.pid()) + ")"}));
  }
  // Once the other program has gone the port is the monitor's; the far end
  // of the line (the test, holding the master) may keep the slave open too,
  // as the UPS simulator does.
  const int farEnd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ScanPass("COM1");
  ::close(farEnd);
  EXPECT_EQ(opened, std::vector<std::string>{"COM1"});
  EXPECT_EQ(pty.Receive(2), "I\r");
}

// The search for other holders is remembered from one pass to the next while
// nobody else opens the port; a program that takes it in between is found.
TEST_F(PortRules, AProgramThatTakesThePortBetweenTwoPassesIsFound) {
  PtyPair pty;
  Link(1, pty.SlavePath());
  Start();
  // The far end keeps the slave open, as the UPS simulator does: when the last
  // holder of a slave closes it, what the master has not read yet may be lost.
  const int farEnd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(farEnd, 0);
  ScanPass("COM1");
  ScanPass("COM1");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(pty.Receive(4), "I\rI\r");
  {
    ChildProcess holder({"/bin/sh", "-c", "exec sleep 60 <>" + pty.SlavePath()}, "");
    ASSERT_TRUE(testing_support::WaitUntil([&] { return HoldsAsSleep(holder.pid(), pty.SlavePath()); }, 5000));
    ScanPass("COM1");
    ScanPass("COM1");
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(pty.Receive(1, 200), "");
    EXPECT_EQ(Skips(), (std::vector<std::string>{"COM1 skipped: " + folder.path() + "/ports/com1 is in use by sleep (process " +
                                                 std::to_string(holder.pid()) + ")"}));
  }
  ScanPass("COM1");
  ::close(farEnd);
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(pty.Receive(2), "I\r");
}

TEST_F(PortRules, TheConsoleAndWhatIsNoSerialLineAreNeverOpened) {
  PtyPair console;
  SetCooked9600(console.SlavePath());
  const LineState before = StateOf(console);
  struct stat st {};
  ASSERT_EQ(::stat(console.SlavePath().c_str(), &st), 0);
  TempDir proc;
  testing_support::WriteFile(proc.file("consoles"), "tty0                 -WU (E  p  )    4:7\n"
                                                    "ttyS9                -W- (EC p a)    " +
                                                        std::to_string(major(st.st_rdev)) + ":" +
                                                        std::to_string(minor(st.st_rdev)) + "\n");
  Link(1, console.SlavePath());
  const std::string file = folder.file("plain");
  testing_support::WriteFile(file, "keep");
  Link(2, file);
  Link(3, "/dev/null");
  Start({proc.path(), "/sys"});
  for (int pass = 0; pass < 2; ++pass)
    for (const char* port : {"COM1", "COM2", "COM3"}) ScanPass(port);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(console.Receive(1, 200), "");
  EXPECT_EQ(StateOf(console), before);
  EXPECT_EQ(testing_support::ReadFile(file), "keep");
  const std::string ports = folder.path() + "/ports/";
  const auto skips = Skips();
  EXPECT_EQ(skips, (std::vector<std::string>{"COM1 skipped: " + ports + "com1 is the system console",
                                             "COM2 skipped: " + ports + "com2 is not a serial device",
                                             "COM3 skipped: " + ports + "com3 is not a serial device"}));
}

// The user may not open the port: the log says which group gives the right.
// Run in a child as an ordinary user (the test may run as root).
TEST_F(PortRules, APortTheUserMayNotOpenNamesTheGroupToJoin) {
  PtyPair pty;
  Link(1, pty.SlavePath());
  group* tty = ::getgrnam("tty");
  ASSERT_NE(tty, nullptr);
  const gid_t ttyGroup = tty->gr_gid;
  passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_NE(nobody, nullptr);
  }
  const uid_t nobodyUid = root ? nobody->pw_uid : 0;
  const gid_t nobodyGid = root ? nobody->pw_gid : 0;
  ::chmod(folder.path().c_str(), 0755);

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    if (root) {
      if (::chown(pty.SlavePath().c_str(), 0, ttyGroup) != 0 || ::chmod(pty.SlavePath().c_str(), 0660) != 0 ||
          ::setgroups(0, nullptr) != 0 || ::setgid(nobodyGid) != 0 || ::setuid(nobodyUid) != 0)
        _exit(2);
    } else if (::chown(pty.SlavePath().c_str(), ::geteuid(), ttyGroup) != 0 ||
               ::chmod(pty.SlavePath().c_str(), 0060) != 0) {
      _exit(2);
    }
    Start();
    ScanPass("COM1");
    ScanPass("COM1");
    std::string text;
    for (const auto& s : Skips()) text += s + "\n";
    if (!opened.empty()) text += "opened\n";
    [[maybe_unused]] auto w = ::write(out[1], text.data(), text.size());
    form.reset();
    _exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(text, "COM1 skipped: permission denied on " + folder.path() +
                      "/ports/com1; join the group tty (sudo usermod -aG tty $USER) and log in again\n");
}

}  // namespace
