#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/virtual_scheduler.h"
#include "platform/serial_driver.h"

namespace testing_support {

struct FakeSerialShared;

// The far end of one fake serial port and what the driver was asked to do.
// The test (or an in-process simulator) plays the device through it. Every
// member is guarded by the driver's lock: use the functions.
class FakeSerialLine {
 public:
  explicit FakeSerialLine(std::shared_ptr<FakeSerialShared> shared) : shared_(std::move(shared)) {}

  // Bytes the device sends: queued at the port with EV_RXCHAR (and EV_RXFLAG
  // when they hold the event character), alsoEvents raised in the same
  // notification. Lost while the port is closed.
  void Inject(const std::string& bytes, std::uint32_t alsoEvents = 0);
  // Bytes queued at the port with no notification at all, for a caller that
  // hands them to the receiver itself (the fuzzer, where a thread switch per
  // burst would cost a hundred times the bytes).
  void QueueSilently(const std::string& bytes);
  // Line events without data (breaks, modem lines, an empty receive event).
  void InjectEvent(std::uint32_t mask);
  void SetModemStatus(std::uint32_t status);
  void AddLineErrors(std::uint32_t errors);
  void SetHolds(const platform::SerialStatus& holds);
  // The device goes away (waits answer Gone, transfers fail) or comes back.
  void Unplug();
  void Replug();

  // Called with what the monitor wrote, on the writing thread, outside the lock.
  void SetOnWrite(std::function<void(const std::string&)> onWrite);

  bool IsOpen() const;
  std::string Written() const;
  void ClearWritten();
  std::size_t Queued() const;
  platform::SerialLineSettings Settings() const;
  platform::SerialTimeouts Timeouts() const;
  std::uint32_t WatchMask() const;
  std::vector<std::uint32_t> Escapes() const;
  std::vector<std::uint32_t> Purges() const;
  int SetStateCalls() const;
  long WaitCalls() const;
  long PauseCalls() const;
  // A hand-over has been taken from the port and not yet finished.
  bool InFlight() const;

  // Failure injection: the error code the calls answer until set back to 0.
  void FailSetState(int error);
  void FailSetTimeouts(int error);
  void FailSetupQueues(int error);
  void FailEscape(int error);
  void SetCharacterDevice(bool isChar);

 private:
  friend class FakeSerialPort;
  friend class FakeSerialDriver;
  std::shared_ptr<FakeSerialShared> shared_;
  bool open_ = false, present_ = true, characterDevice_ = true, inFlight_ = false;
  int generation_ = 0;  // bumped by Unplug, so an open port knows it is gone
  std::string input_, written_;
  std::uint32_t pending_ = 0, watch_ = 0, modem_ = 0, errors_ = 0;
  platform::SerialStatus holds_;
  platform::SerialLineSettings settings_;
  platform::SerialTimeouts timeouts_;
  std::vector<std::uint32_t> escapes_, purges_;
  int setStateCalls_ = 0;
  long waitCalls_ = 0, pauseCalls_ = 0;
  int failSetState_ = 0, failSetTimeouts_ = 0, failSetupQueues_ = 0, failEscape_ = 0;
  std::function<void(const std::string&)> onWrite_;
};

// Serial ports in memory. With a virtual scheduler it is a busy source: data
// injected by the device is handed over to the user-interface thread before
// virtual time moves on, so tests are deterministic.
class FakeSerialDriver : public platform::SerialDriver {
 public:
  explicit FakeSerialDriver(framework::VirtualScheduler* scheduler = nullptr);
  ~FakeSerialDriver() override;

  // A port by name ("COM1"; names match in any case).
  FakeSerialLine& AddPort(const std::string& name);
  FakeSerialLine* Line(const std::string& name);

  std::shared_ptr<platform::SerialPort> Open(const std::string& name, int& error) override;
  std::vector<std::string> Opens() const;  // every name asked for, in order

 private:
  std::shared_ptr<FakeSerialShared> shared_;
  std::map<std::string, std::shared_ptr<FakeSerialLine>> lines_;
  std::vector<std::string> opens_;
  framework::VirtualScheduler* scheduler_;
  int busyId_ = 0;
};

}  // namespace testing_support
