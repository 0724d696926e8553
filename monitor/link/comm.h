#pragma once
// The serial port component: opens a port by name, applies line settings,
// reads and writes bytes, and watches the line on a thread of its own whose
// events are raised on the user-interface thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial_driver.h"

namespace framework {
class Scheduler;
}

namespace Comm {

// A set of enumeration values (the elements' order is their bit order).
template <class E>
class EnumSet {
 public:
  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  constexpr void Include(E v) { bits_ |= Bit(v); }
  constexpr void Exclude(E v) { bits_ &= ~Bit(v); }
  constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const EnumSet&) const = default;

 private:
  static constexpr std::uint32_t Bit(E v) { return 1u << static_cast<unsigned>(v); }
  std::uint32_t bits_ = 0;
};

enum TBaudRate {
  br110,
  br300,
  br600,
  br1200,
  br2400,
  br4800,
  br9600,
  br14400,
  br19200,
  br38400,
  br56000,
  br57600,
  br115200,
  br128000,
  br256000
};
enum TParity { paNone, paOdd, paEven, paMark, paSpace };
enum TStopBits { sb10, sb15, sb20 };
enum TDataBits { da4, da5, da6, da7, da8 };
enum TFlowControl { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };
enum TCommOption { coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip };
enum TCommEventType { evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty };

using TCommOptions = EnumSet<TCommOption>;
using TCommEventTypes = EnumSet<TCommEventType>;
using TComStat = platform::SerialStatus;

// Translations for the driver.
std::uint32_t BaudRateValue(TBaudRate rate);
std::uint8_t ParityCode(TParity parity);
std::uint8_t StopBitsCode(TStopBits bits);
std::uint8_t DataBitsValue(TDataBits bits);
std::uint32_t EventFlag(TCommEventType event);
std::uint32_t EventMask(const TCommEventTypes& events);
// The per-byte write time-out: 19200 divided by the line speed (8 ms at 2400).
std::uint32_t WriteTimeoutMultiplier(TBaudRate rate);

// Raises the component's errors: the text with its "%d" replaced by the code.
[[noreturn]] void RaiseCommError(const std::string& message, int code);

class TThreadComm;
class TCommEventThread;

// The one road from an event thread to the user-interface thread. The
// component closes it (on the user-interface thread) when it closes the port,
// which the framework does before the scheduler goes; the thread reaches the
// scheduler only through it and only while it is open, so no hand-over can
// find the scheduler or the component gone. Closing also releases a thread
// waiting for its hand-over to run: Close never waits for the thread.
class CommHandOver : public std::enable_shared_from_this<CommHandOver> {
 public:
  explicit CommHandOver(framework::Scheduler& scheduler) : scheduler_(&scheduler) {}
  // Event thread: runs fn on the user-interface thread and waits until it
  // has run. False, without running it, once closed (also while waiting), or
  // when the scheduler dropped it unrun.
  bool Run(std::function<void()> fn);
  // User-interface thread.
  void Close();

 private:
  struct Ticket;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool closed_ = false;
  framework::Scheduler* scheduler_;
};

// The five special characters of the line.
class TCommEventChars {
 public:
  explicit TCommEventChars(TThreadComm* owner) : owner_(owner) {}
  char XOnChar() const { return xOn_; }
  char XOffChar() const { return xOff_; }
  char ErrorChar() const { return error_; }
  char EofChar() const { return eof_; }
  char EvtChar() const { return evt_; }
  void SetXOnChar(char c) { Set(xOn_, c); }
  void SetXOffChar(char c) { Set(xOff_, c); }
  void SetErrorChar(char c) { Set(error_, c); }
  void SetEofChar(char c) { Set(eof_, c); }
  void SetEvtChar(char c) { Set(evt_, c); }
  // Copies the five characters without applying them.
  void Assign(const TCommEventChars& source);

 private:
  void Set(char& field, char value);
  TThreadComm* owner_;
  char xOn_ = 17, xOff_ = 19, error_ = 0, eof_ = 0, evt_ = 0;
};

// Waits for line events and hands each to the user-interface thread, waiting
// there until it has been handled. Frees itself when it ends.
class TCommEventThread {
 public:
  using SignalEvent = std::function<void(TCommEventThread* Sender, std::uint32_t EventMask)>;

  // Created suspended; Resume starts it.
  TCommEventThread(std::shared_ptr<platform::SerialPort> port, std::uint32_t suspendTime,
                   const TCommEventTypes& events);
  ~TCommEventThread();
  void Resume();
  // Asks the thread to end and closes its road to the user-interface thread;
  // never waits for it.
  void Terminate();

  // Read and written on the user-interface thread only.
  SignalEvent OnSignal;
  std::uint32_t EventMask() const { return eventMask_.load(); }
  std::uint32_t SuspendTime() const { return suspendTime_; }
  // Whether the device went away and the thread waits for it to come back.
  bool PortGone() const { return gone_.load(); }

  // Event threads still running (for tests and diagnostics).
  static int LiveCount();
  // Rounds of the waiting loop so far, waits and pauses alike (for tests: a
  // port whose waits fail at once must not make the thread spin).
  static long WaitRounds();

 private:
  void Execute();

  std::shared_ptr<platform::SerialPort> port_;
  std::uint32_t suspendTime_;
  std::atomic<std::uint32_t> eventMask_{0};
  std::atomic<bool> terminated_{false}, gone_{false};
  std::shared_ptr<CommHandOver> handOver_;
  std::weak_ptr<TCommEventThread> self_;
  friend std::shared_ptr<TCommEventThread> MakeEventThread(std::shared_ptr<platform::SerialPort>, std::uint32_t,
                                                           const TCommEventTypes&);
};

std::shared_ptr<TCommEventThread> MakeEventThread(std::shared_ptr<platform::SerialPort> port, std::uint32_t suspendTime,
                                                  const TCommEventTypes& events);

// The working class: state, port handling and every operation. All of it
// runs on the user-interface thread.
class TThreadComm {
 public:
  using TNotifyEvent = std::function<void(TThreadComm* Sender)>;
  using TErrorEvent = std::function<void(TThreadComm* Sender, int Index)>;
  using TRxCharEvent = std::function<void(TThreadComm* Sender, std::uint32_t Count)>;
  using TComStatEvent = std::function<void(TThreadComm* Sender, std::uint32_t Status, TComStat ComStat)>;

  explicit TThreadComm(void* owner = nullptr);
  virtual ~TThreadComm();
  TThreadComm(const TThreadComm&) = delete;
  TThreadComm& operator=(const TThreadComm&) = delete;

  void Open();
  void Close();
  bool Enabled() const { return open_; }
  void CheckOpen();
  int Write(const void* buffer, std::uint32_t count);
  int Read(void* buffer, std::uint32_t count);
  int InQueCount();
  int OutQueCount();
  void PurgeIn();
  void PurgeOut();
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // Opens the device; a failure leaves the component closed without an error.
  virtual void CreateHandle();
  void DestroyHandle();
  void UpdateDataControlBlock();
  void UpdateDataControlBlockLock();
  void UpdateCommTimeouts();
  void HandleCommEvent(TCommEventThread* Sender, std::uint32_t Status);

  void EscapeComm(std::uint32_t function);
  void SetDTRState(bool state);
  void SetRTSState(bool state);
  void SetBREAKState(bool state);
  void SetXONState(bool state);
  bool GetModemState(int selector);
  bool GetComState(int selector);

  // Properties.
  const std::string& DeviceName() const { return deviceName_; }
  void SetDeviceName(const std::string& name);
  std::int32_t ReadTimeout() const { return readTimeout_; }
  void SetReadTimeout(std::int32_t ms) { readTimeout_ = ms; }
  std::int32_t WriteTimeout() const { return writeTimeout_; }
  void SetWriteTimeout(std::int32_t ms) { writeTimeout_ = ms; }
  std::uint16_t ReadBufSize() const { return readBufSize_; }
  void SetReadBufSize(std::uint16_t size);
  std::uint16_t WriteBufSize() const { return writeBufSize_; }
  void SetWriteBufSize(std::uint16_t size);
  std::uint32_t SuspendTime() const { return suspendTime_; }
  void SetSuspendTime(std::uint32_t time);
  const TCommEventTypes& MonitorEvents() const { return monitorEvents_; }
  void SetMonitorEvents(const TCommEventTypes& events);
  TBaudRate BaudRate() const { return baudRate_; }
  void SetBaudRate(TBaudRate rate);
  TParity Parity() const { return parity_; }
  void SetParity(TParity parity);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits bits);
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits bits);
  TCommEventChars& EventChars() { return *eventChars_; }
  const TCommOptions& Options() const { return options_; }
  void SetOptions(const TCommOptions& options);
  TFlowControl FlowControl() const { return flowControl_; }
  void SetFlowControl(TFlowControl flow);

  // The port went away while open (an unplugged adapter); the component
  // takes it again by itself when it returns.
  bool PortGone() const;
  // Why the last Open left the port closed, for the user; empty when it
  // opened or the port simply is not there.
  const std::string& OpenRefusal() const { return openRefusal_; }

  TNotifyEvent OnBreak, OnCts, OnDsr;
  TErrorEvent OnError;
  TNotifyEvent OnRing, OnRlsd;
  TRxCharEvent OnRxChar;
  TNotifyEvent OnRxFlag, OnTxEmpty;
  TComStatEvent OnComStatEvent;

 protected:
  std::shared_ptr<platform::SerialPort> port_;  // empty while closed
  platform::SerialLineSettings dcb_;

 private:
  void ApplyFlowControl();
  std::string deviceName_, openRefusal_;
  std::recursive_mutex lock_;
  std::int32_t readTimeout_ = 1000, writeTimeout_ = 1000;
  std::uint16_t readBufSize_ = 4096, writeBufSize_ = 2048;
  std::uint32_t suspendTime_ = 5;
  TCommEventTypes monitorEvents_{evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty};
  TBaudRate baudRate_ = br9600;
  TParity parity_ = paNone;
  TStopBits stopBits_ = sb10;
  TDataBits dataBits_ = da8;
  bool open_ = false;
  std::shared_ptr<TCommEventThread> eventThread_;
  std::unique_ptr<TCommEventChars> eventChars_;
  TCommOptions options_;
  TFlowControl flowControl_ = fcDefault;
  void* owner_;
};

// The component as placed on forms.
class TComm : public TThreadComm {
 public:
  explicit TComm(void* owner = nullptr);
};

}  // namespace Comm
