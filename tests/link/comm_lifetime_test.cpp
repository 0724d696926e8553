// The serial component's event thread against the end of the program, built
// with the address sanitizer: the thread is never joined, so whatever it
// touches after the component, the scheduler or the event loop has gone would
// show here as a use after free.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "framework/qt_scheduler.h"
#include "monitor/link/comm.h"
#include "platform/linux/termios_serial.h"
#include "platform/services.h"
#include "tests/link/pty_pair.h"

using Comm::TComm;
using Comm::TCommEventThread;
using namespace platform::serial_api;

// Qt keeps allocations to the end of the process; what is looked for here is
// a use after free, not those.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A port whose second wait completes only when the test says so, and then
// with an event even though the wait was cancelled meanwhile: the moment
// where an event completes just as the program closes.
class LatePort : public platform::SerialPort {
 public:
  bool IsCharacterDevice() override { return true; }
  int SetupQueues(std::uint32_t, std::uint32_t) override { return 0; }
  int GetState(platform::SerialLineSettings&) override { return 0; }
  int SetState(const platform::SerialLineSettings&) override { return 0; }
  int SetTimeouts(const platform::SerialTimeouts&) override { return 0; }
  int SetWatchMask(std::uint32_t) override { return 0; }
  platform::SerialWait WaitEvent(std::uint32_t& mask) override {
    std::unique_lock lock(mutex_);
    ++waits_;
    cv_.notify_all();
    if (waits_ >= 2) cv_.wait(lock, [&] { return released_; });
    if (waits_ > 2) return platform::SerialWait::Cancelled;
    mask = EV_RXCHAR;
    return platform::SerialWait::Event;
  }
  void CancelWait() override {}
  bool Pause(int) override { return false; }
  bool Reopen() override { return false; }
  int Read(void*, std::uint32_t, std::uint32_t& done) override { return done = 0; }
  int Write(const void*, std::uint32_t count, std::uint32_t& done) override { return (done = count, 0); }
  int ClearError(std::uint32_t& errors, platform::SerialStatus& status) override {
    errors = 0;
    status = {};
    status.cbInQue = 1;
    return 0;
  }
  int Purge(std::uint32_t) override { return 0; }
  int Escape(std::uint32_t) override { return 0; }
  int GetModemStatus(std::uint32_t& status) override { return status = 0; }
  void Close() override {}

  void WaitForSecondWait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return waits_ >= 2; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int waits_ = 0;
  bool released_ = false;
};

class LateDriver : public platform::SerialDriver {
 public:
  std::shared_ptr<LatePort> port = std::make_shared<LatePort>();
  std::shared_ptr<platform::SerialPort> Open(const std::string&, int& error) override {
    error = 0;
    return port;
  }
};

}  // namespace

// An event that completes after the port was closed and the scheduler
// deleted, as at the end of the program, reaches neither.
TEST(CommLifetime, AnEventCompletingAfterTheEndReachesNothing) {
  int argc = 1;
  char name[] = "comm_lifetime_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  LateDriver driver;
  platform::Services services;
  services.serial = &driver;
  platform::ScopedServices installed(services);

  auto scheduler = std::make_unique<framework::QtScheduler>();
  framework::Scheduler::SetCurrent(scheduler.get());
  auto comm = std::make_unique<TComm>();
  int events = 0;
  comm->OnRxChar = [&](Comm::TThreadComm*, std::uint32_t) { ++events; };
  comm->Open();
  ASSERT_TRUE(WaitFor([&] { return events == 1; }));
  driver.port->WaitForSecondWait();

  comm.reset();  // the program ends: the component first, then the scheduler
  framework::Scheduler::SetCurrent(nullptr);
  scheduler.reset();
  driver.port->Release();
  EXPECT_TRUE(WaitFor([] { return TCommEventThread::LiveCount() == 0; }));
  EXPECT_EQ(events, 1);
}

// A flood of received bytes on a real line, the component closed and the
// scheduler deleted in the middle of it, again and again, sometimes from
// inside a hand-over.
TEST(CommLifetime, ClosingDuringAFloodOfEventsIsClean) {
  int argc = 1;
  char name[] = "comm_lifetime_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  testing_support::TempDir folder;
  platform::TermiosSerialDriver driver{folder.path()};
  platform::Services services;
  services.serial = &driver;
  platform::ScopedServices installed(services);

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    link_test::PtyPair pty;
    ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
    std::atomic<bool> flooding{true};
    std::thread device([&] {
      const std::string burst(64, 'x');
      while (flooding) {
        if (::write(pty.Master(), burst.data(), burst.size()) < 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
    auto scheduler = std::make_unique<framework::QtScheduler>();
    framework::Scheduler::SetCurrent(scheduler.get());
    auto comm = std::make_unique<TComm>();
    comm->SetDeviceName(pty.SlavePath());
    long received = 0;
    const bool closeInside = round % 2 == 1;
    comm->OnRxChar = [&](Comm::TThreadComm* sender, std::uint32_t count) {
      char buffer[4096];
      received += sender->Read(buffer, std::min<std::uint32_t>(count, sizeof buffer));
      if (closeInside && received > 20000) sender->Close();
    };
    comm->Open();
    ASSERT_TRUE(comm->Enabled());
    ASSERT_TRUE(WaitFor([&] { return received > 20000; }));
    comm.reset();
    framework::Scheduler::SetCurrent(nullptr);
    scheduler.reset();
    // Whatever was still queued for the event loop runs after the end.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    flooding = false;
    device.join();
    EXPECT_TRUE(WaitFor([] { return TCommEventThread::LiveCount() == 0; }));
  }
}
