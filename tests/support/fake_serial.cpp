/*
 * Serial ports simulated in memory for tests. The driver keeps one FakeSerialLine per upper-cased
 * name, and Open hands out a FakeSerialPort that reads and writes that line's state. All lines and
 * ports of one driver share a single FakeSerialShared: its mutex guards every field, and its
 * condition variable wakes blocked WaitEvent and Pause calls. Test-side calls such as Inject,
 * InjectEvent and Unplug raise pending event bits and call Changed. WaitEvent takes the watched
 * bits and marks the line in flight until its next wait, and while any line is in flight or has
 * watched bits pending, the driver reports itself busy to the virtual scheduler.
 */
#include "tests/support/fake_serial.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace testing_support {

using namespace platform::serial_api;

// There is one of these per driver, held by shared_ptr from the driver, its lines and its ports,
// so a port used after the driver is destroyed still has a live mutex and condition variable.
struct FakeSerialShared {
  std::mutex mutex;
  std::condition_variable cv;
  framework::VirtualScheduler* scheduler = nullptr;  // cleared when the driver goes

  // Call with the lock held.
  void Changed() {
    // This uses notify_all because every port's WaitEvent and Pause wait on this one condition
    // variable, each with its own predicate.
    cv.notify_all();
    if (scheduler) scheduler->Notify();
  }
};

namespace {
// Names are keyed upper-case, so "com1" and "COM1" reach the same line. The unsigned char cast
// keeps toupper defined for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// generation_ holds the line's generation at Open or at the last successful Reopen. Once Unplug
// bumps the line's generation, the port answers EIO or Gone until Reopen succeeds.
class FakeSerialPort : public platform::SerialPort {
 public:
  FakeSerialPort(std::shared_ptr<FakeSerialLine> line, std::shared_ptr<FakeSerialShared> shared)
      : line_(std::move(line)), shared_(std::move(shared)), generation_(line_->generation_) {}

  bool IsCharacterDevice() override {
    std::lock_guard lock(shared_->mutex);
    return line_->characterDevice_;
  }
  int SetupQueues(std::uint32_t, std::uint32_t) override {
    std::lock_guard lock(shared_->mutex);
    // On a usable port this returns whatever failSetupQueues_ holds, which is 0 unless a test
    // injected an error.
    return Usable() ? line_->failSetupQueues_ : EIO;
  }
  int GetState(platform::SerialLineSettings& s) override {
    std::lock_guard lock(shared_->mutex);
    if (!Usable()) return EIO;
    s = line_->settings_;
    return 0;
  }
  int SetState(const platform::SerialLineSettings& s) override {
    std::lock_guard lock(shared_->mutex);
    if (!Usable()) return EIO;
    if (int e = line_->failSetState_) return e;
    line_->settings_ = s;
    ++line_->setStateCalls_;
    return 0;
  }
  int SetTimeouts(const platform::SerialTimeouts& t) override {
    std::lock_guard lock(shared_->mutex);
    if (!Usable()) return EIO;
    if (int e = line_->failSetTimeouts_) return e;
    line_->timeouts_ = t;
    return 0;
  }
  int SetWatchMask(std::uint32_t mask) override {
    std::lock_guard lock(shared_->mutex);
    if (!Usable()) return EIO;
    line_->watch_ = mask;
    shared_->Changed();
    return 0;
  }

  platform::SerialWait WaitEvent(std::uint32_t& mask) override {
    std::unique_lock lock(shared_->mutex);
    ++line_->waitCalls_;
    // The previous event counts as handled only when the caller comes back to wait again. Clearing
    // inFlight_ here is what lets the driver's busy source go quiet.
    if (line_->inFlight_) {
      line_->inFlight_ = false;
      shared_->Changed();
    }
    // Close and cancel are checked before Gone, so a closed port that was also unplugged answers
    // Cancelled.
    shared_->cv.wait(lock, [&] { return closed_ || cancelled_ || Gone() || (line_->pending_ & line_->watch_); });
    if (closed_ || cancelled_) return platform::SerialWait::Cancelled;
    if (Gone()) return platform::SerialWait::Gone;
    // Only watched bits are handed out and cleared. For example, with pending EV_RXCHAR|EV_TXEMPTY
    // and watch EV_RXCHAR, the call returns EV_RXCHAR and leaves EV_TXEMPTY pending.
    mask = line_->pending_ & line_->watch_;
    line_->pending_ &= ~mask;
    line_->inFlight_ = true;
    return platform::SerialWait::Event;
  }
  void CancelWait() override {
    std::lock_guard lock(shared_->mutex);
    // cancelled_ is never reset, so after CancelWait every later WaitEvent answers Cancelled, and
    // Pause and Reopen return false.
    cancelled_ = true;
    shared_->Changed();
  }
  bool Pause(int ms) override {
    std::unique_lock lock(shared_->mutex);
    ++line_->pauseCalls_;
    // The wait uses real time on the condition variable. It returns false when it is cut short by
    // Close or CancelWait.
    shared_->cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return closed_ || cancelled_; });
    return !(closed_ || cancelled_);
  }
  // Adopting the line's current generation makes the port usable again after Unplug then Replug.
  // While the line is still unplugged, Reopen fails.
  bool Reopen() override {
    std::lock_guard lock(shared_->mutex);
    if (closed_ || cancelled_ || !line_->present_) return false;
    generation_ = line_->generation_;
    return true;
  }

  int Read(void* buffer, std::uint32_t count, std::uint32_t& done) override {
    std::lock_guard lock(shared_->mutex);
    done = 0;
    if (!Usable()) return EIO;
    // Read never blocks. With count 10 and 4 bytes queued, done is 4 and the input is left empty.
    done = static_cast<std::uint32_t>(std::min<std::size_t>(count, line_->input_.size()));
    std::memcpy(buffer, line_->input_.data(), done);
    line_->input_.erase(0, done);
    return 0;
  }
  int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) override {
    // The callback is copied under the lock and run after releasing it, so it can call back into
    // the line (for example Inject a reply) without deadlocking on the non-recursive mutex.
    std::function<void(const std::string&)> onWrite;
    std::string bytes(static_cast<const char*>(buffer), count);
    {
      std::lock_guard lock(shared_->mutex);
      done = 0;
      if (!Usable()) return EIO;
      line_->written_ += bytes;
      done = count;
      // Output drains at once, so EV_TXEMPTY is raised right away, but only if it is currently
      // watched.
      line_->pending_ |= EV_TXEMPTY & line_->watch_;
      onWrite = line_->onWrite_;
      shared_->Changed();
    }
    if (onWrite) onWrite(bytes);
    return 0;
  }
  int ClearError(std::uint32_t& errors, platform::SerialStatus& status) override {
    std::lock_guard lock(shared_->mutex);
    errors = 0;
    status = {};
    if (!Usable()) return EIO;
    // Line errors are reported once: the exchange clears them. The flag fields come from holds_,
    // the input count is the real queue length, and the output queue is 0 because Write completes
    // immediately.
    errors = std::exchange(line_->errors_, 0);
    status = line_->holds_;
    status.cbInQue = static_cast<std::uint32_t>(line_->input_.size());
    status.cbOutQue = 0;
    return 0;
  }
  int Purge(std::uint32_t flags) override {
    std::lock_guard lock(shared_->mutex);
    if (!Usable()) return EIO;
    line_->purges_.push_back(flags);
    // Every purge is recorded, but only the receive-clear flag changes state.
    if (flags & PURGE_RXCLEAR) line_->input_.clear();
    return 0;
  }
  int Escape(std::uint32_t function) override {
    std::lock_guard lock(shared_->mutex);
    if (!Usable()) return EIO;
    if (int e = line_->failEscape_) return e;
    line_->escapes_.push_back(function);
    return 0;
  }
  int GetModemStatus(std::uint32_t& status) override {
    std::lock_guard lock(shared_->mutex);
    status = 0;
    if (!Usable()) return EIO;
    status = line_->modem_;
    return 0;
  }
  void Close() override {
    std::lock_guard lock(shared_->mutex);
    // Close runs only once. It drops the line's input and pending bits so nothing from this
    // session reaches the next Open, and it wakes any wait blocked on this port.
    if (closed_) return;
    closed_ = true;
    line_->open_ = false;
    line_->pending_ = 0;
    line_->input_.clear();
    shared_->Changed();
  }

 private:
  bool Gone() const { return generation_ != line_->generation_ || !line_->present_; }
  bool Usable() const { return !closed_ && !Gone(); }

  std::shared_ptr<FakeSerialLine> line_;  // event threads may outlive the driver
  std::shared_ptr<FakeSerialShared> shared_;
  int generation_;
  bool closed_ = false, cancelled_ = false;
};

// ---- FakeSerialLine

#define LOCKED std::lock_guard lock(shared_->mutex)

void FakeSerialLine::Inject(const std::string& bytes, std::uint32_t alsoEvents) {
  LOCKED;
  // Empty bytes raise no event. For example, with evtChar set to '\n', Inject("OK\n") sets
  // EV_RXCHAR|EV_RXFLAG.
  if (!open_ || !present_ || bytes.empty()) return;
  input_ += bytes;
  pending_ |= EV_RXCHAR | alsoEvents;
  if (bytes.find(settings_.evtChar) != std::string::npos) pending_ |= EV_RXFLAG;
  shared_->Changed();
}

void FakeSerialLine::QueueSilently(const std::string& bytes) {
  LOCKED;
  if (!open_ || !present_) return;
  input_ += bytes;
}

void FakeSerialLine::InjectEvent(std::uint32_t mask) {
  LOCKED;
  // Unlike Inject, this needs only an open port, not a present device.
  if (!open_) return;
  pending_ |= mask;
  shared_->Changed();
}

// These three setters do not notify; the values are seen at the next GetModemStatus or ClearError.
void FakeSerialLine::SetModemStatus(std::uint32_t status) {
  LOCKED;
  modem_ = status;
}
void FakeSerialLine::AddLineErrors(std::uint32_t errors) {
  LOCKED;
  errors_ |= errors;
}
void FakeSerialLine::SetHolds(const platform::SerialStatus& holds) {
  LOCKED;
  holds_ = holds;
}
void FakeSerialLine::Unplug() {
  LOCKED;
  present_ = false;
  // open_ is left set, so Open answers ENOENT while the device is unplugged, and EBUSY after
  // Replug until the old port is closed.
  ++generation_;
  input_.clear();
  pending_ = 0;
  shared_->Changed();
}
void FakeSerialLine::Replug() {
  LOCKED;
  // generation_ is not touched, so ports opened before Unplug stay Gone until they Reopen.
  present_ = true;
  shared_->Changed();
}
void FakeSerialLine::SetOnWrite(std::function<void(const std::string&)> onWrite) {
  LOCKED;
  onWrite_ = std::move(onWrite);
}
bool FakeSerialLine::IsOpen() const {
  LOCKED;
  return open_;
}
std::string FakeSerialLine::Written() const {
  LOCKED;
  return written_;
}
void FakeSerialLine::ClearWritten() {
  LOCKED;
  written_.clear();
}
std::size_t FakeSerialLine::Queued() const {
  LOCKED;
  return input_.size();
}
platform::SerialLineSettings FakeSerialLine::Settings() const {
  LOCKED;
  return settings_;
}
platform::SerialTimeouts FakeSerialLine::Timeouts() const {
  LOCKED;
  return timeouts_;
}
std::uint32_t FakeSerialLine::WatchMask() const {
  LOCKED;
  return watch_;
}
std::vector<std::uint32_t> FakeSerialLine::Escapes() const {
  LOCKED;
  return escapes_;
}
std::vector<std::uint32_t> FakeSerialLine::Purges() const {
  LOCKED;
  return purges_;
}
int FakeSerialLine::SetStateCalls() const {
  LOCKED;
  return setStateCalls_;
}
long FakeSerialLine::WaitCalls() const {
  LOCKED;
  return waitCalls_;
}
long FakeSerialLine::PauseCalls() const {
  LOCKED;
  return pauseCalls_;
}
bool FakeSerialLine::InFlight() const {
  LOCKED;
  return inFlight_;
}
// Each injected error persists across calls until it is set back to 0.
void FakeSerialLine::FailSetState(int error) {
  LOCKED;
  failSetState_ = error;
}
void FakeSerialLine::FailSetTimeouts(int error) {
  LOCKED;
  failSetTimeouts_ = error;
}
void FakeSerialLine::FailSetupQueues(int error) {
  LOCKED;
  failSetupQueues_ = error;
}
void FakeSerialLine::FailEscape(int error) {
  LOCKED;
  failEscape_ = error;
}
void FakeSerialLine::SetCharacterDevice(bool isChar) {
  LOCKED;
  characterDevice_ = isChar;
}

#undef LOCKED

// ---- FakeSerialDriver

FakeSerialDriver::FakeSerialDriver(framework::VirtualScheduler* scheduler)
    : shared_(std::make_shared<FakeSerialShared>()), scheduler_(scheduler) {
  shared_->scheduler = scheduler;
  if (scheduler_) {
    // A line counts as busy from the moment a watched event is pending until its port waits again
    // after taking it, so virtual time does not move while the receiver is handling data.
    busyId_ = scheduler_->AddBusySource([shared = shared_, this] {
      std::lock_guard lock(shared->mutex);
      for (auto& [name, line] : lines_)
        if (line->inFlight_ || (line->open_ && (line->pending_ & line->watch_))) return true;
      return false;
    });
  }
}

FakeSerialDriver::~FakeSerialDriver() {
  // The busy source is unregistered before shared_->scheduler is cleared. Clearing it under the
  // lock stops Changed from reaching a scheduler the driver no longer guards.
  if (scheduler_) scheduler_->RemoveBusySource(busyId_);
  std::lock_guard lock(shared_->mutex);
  shared_->scheduler = nullptr;
}

FakeSerialLine& FakeSerialDriver::AddPort(const std::string& name) {
  std::lock_guard lock(shared_->mutex);
  // A repeated name returns the existing line with all its state.
  auto& line = lines_[Upper(name)];
  if (!line) line = std::make_shared<FakeSerialLine>(shared_);
  return *line;
}

FakeSerialLine* FakeSerialDriver::Line(const std::string& name) {
  std::lock_guard lock(shared_->mutex);
  auto it = lines_.find(Upper(name));
  // Unknown names give nullptr.
  return it == lines_.end() ? nullptr : it->second.get();
}

std::shared_ptr<platform::SerialPort> FakeSerialDriver::Open(const std::string& name, int& error) {
  std::lock_guard lock(shared_->mutex);
  // Every attempt is recorded under the name as given, including failed ones.
  opens_.push_back(name);
  auto it = lines_.find(Upper(name));
  if (it == lines_.end() || !it->second->present_) {
    error = ENOENT;
    return nullptr;
  }
  auto line = it->second;
  if (line->open_) {
    error = EBUSY;
    return nullptr;
  }
  line->open_ = true;
  // Resetting pending_ and watch_ makes each new session start with no events.
  line->pending_ = 0;
  line->watch_ = 0;
  error = 0;
  return std::make_shared<FakeSerialPort>(line, shared_);
}

std::vector<std::string> FakeSerialDriver::Opens() const {
  std::lock_guard lock(shared_->mutex);
  return opens_;
}

}  // namespace testing_support
