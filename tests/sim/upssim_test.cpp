// The upssim program as people and the demo use it: on a real
// pseudo-terminal, driven through its standard input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_platform.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads from fd until `count` bytes came or the time ran out.
std::string ReadBytes(int fd, std::size_t count, int timeoutMs = 3000) {
  // The deadline is fixed once, so `timeoutMs` bounds the whole call and not each read; on a
  // timeout, hangup or error the bytes already read are returned, possibly fewer than `count`.
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    // Asking for no more than the bytes still missing leaves anything past `count` unread, ready
    // for the next call.
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Reads one byte at a time, so nothing after the newline is taken from the stream, and returns the
// line without it. Each byte may wait up to 3 s; a timeout or end of stream returns what came so
// far, so a silent or exited process gives "".
std::string ReadLine(int fd) {
  std::string line;
  while (true) {
    const std::string c = ReadBytes(fd, 1);
    if (c.empty() || c == "\n") return line;
    line += c;
  }
}

// upssim started with pipes on its standard input and output; stopped by its
// process id at the end.
class Upssim {
 public:
  // Both pipes are close-on-exec, so the child keeps only the copies dup'ed onto its standard
  // input and output. The parent then closes the child's ends, so closing `stdin_` gives upssim
  // end of input and its exit gives `ReadLine` end of stream. The first line upssim prints becomes
  // `port`.
  explicit Upssim(std::vector<std::string> args) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // `argv` points into the strings of `args`, so `args` must stay alive and unchanged until
    // `posix_spawn` returns.
    args.insert(args.begin(), MG_APP_DIR "/upssim"s);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    port = ReadLine(stdout_);
  }
  // Closes the input before killing, then reaps the child. `pid_` is -1 after a successful `Stop`,
  // so an exited process is not signalled again.
  ~Upssim() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(stdout_);
  }
  void Command(const std::string& line) {
    const std::string text = line + "\n";
    // A short or failed write fails the test at once.
    ASSERT_EQ(write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Waits for the reply line that starts with `start`.
  std::string ReplyStarting(const std::string& start) {
    // Lines that do not match are skipped, up to 50 of them. A timed-out read also uses up one
    // try, so "" means no match came.
    for (int i = 0; i < 50; ++i) {
      const std::string line = ReadLine(stdout_);
      if (line.rfind(start, 0) == 0) return line;
    }
    return "";
  }
  // Ends it the way given and returns its exit status.
  int Stop(bool byEof) {
    // Clearing `stdin_` keeps the destructor from closing it a second time.
    if (byEof) {
      close(stdin_);
      stdin_ = -1;
    } else {
      kill(pid_, SIGTERM);
    }
    int status = -1;
    // Checks every 10 ms, 300 times, so it waits about 3 s. The result is the raw `waitpid`
    // status, so 0 means a normal exit with code 0, and -1 means it had not ended.
    for (int i = 0; i < 300; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      usleep(10000);
    }
    return -1;
  }

  // Empty when upssim printed nothing before its output closed, as when it refuses its `--link`
  // path.
  std::string port;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
};

// `O_NOCTTY` keeps the terminal from becoming the test's controlling terminal. Raw mode turns off
// echo, line buffering and CR/LF translation, so requests and answers pass byte for byte.
int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return fd;
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

// Returns fewer than `answerLength` bytes if the answer is short or does not come within
// `timeoutMs`.
std::string Ask(int fd, const std::string& request, std::size_t answerLength, int timeoutMs = 3000) {
  EXPECT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  return ReadBytes(fd, answerLength, timeoutMs);
}

TEST(Upssim, AnswersOnItsPseudoTerminalAndFollowsItsCommands) {
  Upssim sim({"--delay", "20"});
  ASSERT_EQ(sim.port.rfind("/dev/pts/", 0), 0u) << sim.port;
  const int fd = OpenRaw(sim.port);
  ASSERT_GE(fd, 0);
  const std::string status = Ask(fd, "Q1\r", 47);
  ASSERT_EQ(status.size(), 47u);
  // The Q1 answer is 47 bytes, and these are its last nine. After "mains off" the first of them
  // turns from 0 to 1.
  EXPECT_EQ(status.substr(38), "00001001\r");
  EXPECT_EQ(Ask(fd, "I\r", 39).size(), 39u);
  EXPECT_EQ(Ask(fd, "F\r", 22), "#230.0 003 12.00 50.0\r");

  sim.Command("mains off");
  EXPECT_EQ(sim.ReplyStarting("* "), "* mains failed");
  EXPECT_EQ(Ask(fd, "Q1\r", 47).substr(38), "10001001\r");

  // Closing and reopening the port does not hang up the simulator.
  close(fd);
  const int again = OpenRaw(sim.port);
  ASSERT_GE(again, 0);
  sim.Command("cable pull");
  EXPECT_EQ(sim.ReplyStarting("ok"), "ok");
  // With the cable pulled nothing answers, and the short 600 ms wait keeps the test fast.
  EXPECT_EQ(Ask(again, "Q1\r", 47, 600), "");
  sim.Command("cable plug");
  EXPECT_EQ(sim.ReplyStarting("ok"), "ok");
  EXPECT_EQ(Ask(again, "Q1\r", 47).size(), 47u);
  close(again);
}

TEST(Upssim, RemovesItsLinkWhenStoppedByEndOfInputOrSignal) {
  testing_support::TempDir dir;
  for (bool byEof : {true, false}) {
    SCOPED_TRACE(byEof ? "end of input" : "SIGTERM");
    const std::string link = dir.file("ports/com1");
    // A new simulator is made and destroyed on each pass, so each way of stopping starts from no
    // link.
    Upssim sim({"--link", link});
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), sim.port);
    const int fd = OpenRaw(link);
    EXPECT_EQ(Ask(fd, "I\r", 39).size(), 39u);
    close(fd);
    const int status = sim.Stop(byEof);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // `symlink_status` is used so that even a dangling link would count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  }
  // A file, or a link to a real port, is never replaced; a stale link is.
  testing_support::WriteFile(dir.file("file"), "keep");
  // A regular file at the link path makes upssim print no port line and leave the file as it was.
  Upssim refused({"--link", dir.file("file")});
  EXPECT_EQ(refused.port, "");
  EXPECT_EQ(testing_support::ReadFile(dir.file("file")), "keep");
  fs::create_symlink("/dev/null", dir.file("adapter"));
  Upssim kept({"--link", dir.file("adapter")});
  EXPECT_EQ(kept.port, "");
  EXPECT_EQ(fs::read_symlink(dir.file("adapter")), "/dev/null");
  // A link into `/dev/pts` whose target does not exist is taken as stale and replaced by one to
  // the new terminal.
  fs::create_symlink("/dev/pts/999999", dir.file("stale"));
  Upssim replacing({"--link", dir.file("stale")});
  EXPECT_EQ(fs::read_symlink(dir.file("stale")), replacing.port);
}

// The serial adapter taken out while the host holds the port open: the
// host's port hangs up and the link goes; put back, the link leads to a new
// terminal that answers.
TEST(Upssim, ASerialAdapterTakenOutHangsUpTheHostAndComesBackOnANewTerminal) {
  testing_support::TempDir dir;
  const std::string link = dir.file("ports/com1");
  Upssim sim({"--link", link});
  const int fd = OpenRaw(link);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, "Q1\r", 47).size(), 47u);

  sim.Command("port remove");
  EXPECT_EQ(sim.ReplyStarting("ok"), "ok");
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  pollfd p{fd, POLLIN, 0};
  // After "port remove" the host's open descriptor must report a hangup within 3 s, and reads must
  // then give end of file or an error.
  ASSERT_EQ(poll(&p, 1, 3000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  char c;
  EXPECT_LE(read(fd, &c, 1), 0);
  close(fd);

  sim.Command("port add");
  EXPECT_EQ(sim.ReplyStarting("ok"), "ok");
  ASSERT_TRUE(fs::is_symlink(link));
  const int again = OpenRaw(link);
  ASSERT_GE(again, 0);
  EXPECT_EQ(Ask(again, "Q1\r", 47).size(), 47u);
  close(again);

  // With `--no-serial` only the HID device exists, so "port remove" is refused.
  Upssim usbOnly({"--no-serial", "--hid-tree", dir.file("hid")});
  usbOnly.Command("port remove");
  EXPECT_EQ(usbOnly.ReplyStarting("no serial port"), "no serial port to remove");
}

TEST(Upssim, ServesAFakeHidrawDevice) {
  testing_support::TempDir dir;
  const std::string root = dir.file("hid");
  Upssim sim({"--no-serial", "--hid-tree", root});
  EXPECT_EQ(sim.port, root + "/dev/hidraw0");
  const std::string uevent = testing_support::ReadFile(root + "/sys/class/hidraw/hidraw0/device/uevent");
  EXPECT_NE(uevent.find("HID_ID=0003:00000F03:00000001\n"), std::string::npos);
  EXPECT_NE(uevent.find("HID_NAME=Mainsguard UPS Simulator\n"), std::string::npos);

  const int fd = OpenRaw(root + "/dev/hidraw0");
  ASSERT_GE(fd, 0);
  // The request is led by a zero report byte and padded to nine bytes. The `s` literal keeps the
  // embedded NULs in the string.
  const std::string report = Ask(fd, "\0Q1\r\r\0\0\0\0"s, 64);
  ASSERT_EQ(report.size(), 64u);
  EXPECT_EQ(report[0], '\0');
  // After the report byte comes the same 47-byte Q1 answer as on the serial port, then 16 zero
  // bytes: 1 + 47 + 16 = 64.
  EXPECT_EQ(report.substr(1, 47).substr(38), "00001001\r");
  EXPECT_EQ(report.substr(48), std::string(16, '\0'));

  // A pulled cable takes the device away and fails the host's writes, as a
  // vanished device does; plugged back, it can be opened again.
  sim.Command("cable pull");
  EXPECT_EQ(sim.ReplyStarting("ok"), "ok");
  EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/dev/hidraw0")));
  EXPECT_FALSE(fs::exists(root + "/sys/class/hidraw/hidraw0"));
  // The plain array literal is nine bytes including its NULs. The write must fail because the
  // device was removed under the open descriptor.
  EXPECT_LT(write(fd, "\0Q1\r\r\0\0\0\0", 9), 0);
  close(fd);
  sim.Command("cable plug");
  EXPECT_EQ(sim.ReplyStarting("ok"), "ok");
  EXPECT_TRUE(fs::exists(root + "/sys/class/hidraw/hidraw0/device/uevent"));
  const int again = OpenRaw(root + "/dev/hidraw0");
  ASSERT_GE(again, 0);
  const std::string identity = Ask(again, "\0I\r\r\0\0\0\0\0"s, 64);
  ASSERT_EQ(identity.size(), 64u);
  EXPECT_EQ(identity.substr(0, 2), "\0#"s);
  EXPECT_EQ(identity.substr(39, 2), "\r\0"s);
  close(again);

  EXPECT_EQ(sim.Stop(true), 0);
  // A clean stop by end of input removes the whole fake device tree, root included.
  EXPECT_FALSE(fs::exists(root));  // everything it made is gone
}

}  // namespace
