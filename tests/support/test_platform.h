#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/message_box.h"
#include "framework/scheduler.h"
#include "framework/virtual_scheduler.h"
#include "platform/linux/hidraw_devices.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/tcp_line_server.h"
#include "platform/services.h"
#include "tests/support/fake_serial.h"
#include "tests/support/fakes.h"

namespace testing_support {

// Virtual time and fake services for one test: installs a virtual scheduler,
// a fake clock, locale, window system and system info, and the real file
// system; puts everything back afterwards.
class TestPlatform {
 public:
  TestPlatform();
  ~TestPlatform();
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  framework::VirtualScheduler scheduler;
  FakeClock clock{scheduler};
  FakeLocale locale;
  FakeWindowSystem windows;
  FakeSystemInfo system;
  RecordingPower power;
  RecordingProcesses processes;
  platform::PosixFileSystem files;
  // Serial ports in memory, handed over deterministically in virtual time.
  FakeSerialDriver serial{&scheduler};
  // Real hidraw code over a device tree that does not exist (no HID support)
  // until a test points it at one with hid.SetRoot.
  platform::HidrawDevices hid{"/nonexistent/sys", "/nonexistent/dev"};
  // Real sockets, refused on any address but loopback.
  platform::TcpNetwork network{true};
  FakeShellOpen shell;

  // Advances virtual time, firing due timers.
  void Advance(std::int64_t ms) { scheduler.Advance(ms); }
  platform::Services services();

 private:
  std::unique_ptr<platform::ScopedServices> installed_;
  framework::Scheduler* previousScheduler_ = nullptr;
  bool hadScheduler_ = false;
};

// Records what the message box was asked to show while it lives.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  std::vector<std::string> messages;
};

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes a folder the current one for a scope.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& path);
  ~ScopedCurrentDir();

 private:
  std::string previous_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Lays out an installation folder as the program expects it (pictures with
// the delivered settings, the help folder) by copying the built one.
void CopyInstallation(const std::string& target);
// The built installation folder.
std::string BuiltInstallation();

}  // namespace testing_support
