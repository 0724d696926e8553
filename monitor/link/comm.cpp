#include "monitor/link/comm.h"

#include <algorithm>

#include "framework/exception.h"
#include "framework/guard.h"
#include "framework/scheduler.h"
#include "platform/services.h"

namespace Comm {

using namespace platform::serial_api;

namespace {
std::atomic<int> g_liveThreads{0};
std::atomic<long> g_waitRounds{0};

// A gone port is tried again after this pause, doubled each time up to the
// ceiling: an unplugged adapter costs a few wake-ups a second, not a core.
constexpr int kFirstRetryMs = 50;
constexpr int kLongestRetryMs = 1000;
}  // namespace

std::uint32_t BaudRateValue(TBaudRate rate) {
  static constexpr std::uint32_t kRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                             19200, 38400, 56000, 57600, 115200, 128000, 256000};
  return kRates[rate];
}

// The driver's own codes: 1 is odd and 2 is even parity.
std::uint8_t ParityCode(TParity parity) {
  switch (parity) {
    case paOdd:
      return ODDPARITY;
    case paEven:
      return EVENPARITY;
    case paMark:
      return MARKPARITY;
    case paSpace:
      return SPACEPARITY;
    default:
      return NOPARITY;
  }
}

std::uint8_t StopBitsCode(TStopBits bits) {
  return bits == sb15 ? ONE5STOPBITS : bits == sb20 ? TWOSTOPBITS : ONESTOPBIT;
}

std::uint8_t DataBitsValue(TDataBits bits) { return static_cast<std::uint8_t>(4 + static_cast<int>(bits)); }

std::uint32_t EventFlag(TCommEventType event) {
  static constexpr std::uint32_t kFlags[] = {EV_BREAK, EV_CTS,    EV_DSR,    EV_ERR,    EV_RING,
                                             EV_RLSD,  EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
  return kFlags[event];
}

std::uint32_t EventMask(const TCommEventTypes& events) {
  std::uint32_t mask = 0;
  for (int e = evBreak; e <= evTxEmpty; ++e)
    if (events.Contains(static_cast<TCommEventType>(e))) mask |= EventFlag(static_cast<TCommEventType>(e));
  return mask;
}

// The line speed in bits per second is the divisor, so no setting divides by zero.
std::uint32_t WriteTimeoutMultiplier(TBaudRate rate) { return 19200 / BaudRateValue(rate); }

void RaiseCommError(const std::string& message, int code) {
  std::string text = message;
  auto at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(code));
  throw framework::Exception(text);
}

// ---- TCommEventChars

void TCommEventChars::Set(char& field, char value) {
  if (field == value) return;
  field = value;
  if (owner_ && owner_->Enabled()) owner_->UpdateDataControlBlockLock();
}

void TCommEventChars::Assign(const TCommEventChars& source) {
  xOn_ = source.xOn_;
  xOff_ = source.xOff_;
  error_ = source.error_;
  eof_ = source.eof_;
  evt_ = source.evt_;
}

// ---- CommHandOver

// Whether the hand-over ran; shared by the waiting thread and the posted call,
// which may also be dropped unrun (an event loop that has ended).
struct CommHandOver::Ticket {
  std::shared_ptr<CommHandOver> road;
  ~Ticket() {
    // Under the lock, so the waiting thread cannot miss the wake-up.
    { std::lock_guard lock(road->mutex_); }
    road->cv_.notify_all();
  }
};

bool CommHandOver::Run(std::function<void()> fn) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  auto ticket = std::make_shared<Ticket>();
  ticket->road = shared_from_this();
  bool ran = false;
  std::weak_ptr<Ticket> watch = ticket;
  scheduler_->Post([this, ticket, fn = std::move(fn), &ran]() mutable {
    {
      std::lock_guard guard(mutex_);
      if (closed_) return;
      // The waiting thread reads this only after the ticket is finished.
      ran = true;
    }
    fn();
    ticket.reset();  // finished: the thread goes on
  });
  // The posted call holds the ticket now, or has dropped it; the last one
  // to let go wakes this thread, which must not hold the lock meanwhile.
  lock.unlock();
  ticket.reset();
  lock.lock();
  cv_.wait(lock, [&] { return closed_ || watch.expired(); });
  // Closed while the hand-over was queued: the thread must not wait longer,
  // and the call may still be dropped or find the road closed.
  return !closed_ && ran;
}

void CommHandOver::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

// ---- TCommEventThread

TCommEventThread::TCommEventThread(std::shared_ptr<platform::SerialPort> port, std::uint32_t suspendTime,
                                   const TCommEventTypes& events)
    : port_(std::move(port)),
      suspendTime_(suspendTime),
      handOver_(std::make_shared<CommHandOver>(framework::Scheduler::Current())) {
  port_->SetWatchMask(Comm::EventMask(events));
}

TCommEventThread::~TCommEventThread() = default;

std::shared_ptr<TCommEventThread> MakeEventThread(std::shared_ptr<platform::SerialPort> port, std::uint32_t suspendTime,
                                                  const TCommEventTypes& events) {
  auto thread = std::make_shared<TCommEventThread>(std::move(port), suspendTime, events);
  thread->self_ = thread;
  return thread;
}

void TCommEventThread::Resume() {
  auto self = self_.lock();
  ++g_liveThreads;
  // The running thread holds the object: it frees itself when it ends.
  std::thread([self] { self->Execute(); }).detach();
}

void TCommEventThread::Terminate() {
  terminated_ = true;
  handOver_->Close();
  port_->CancelWait();
}

int TCommEventThread::LiveCount() { return g_liveThreads.load(); }
long TCommEventThread::WaitRounds() { return g_waitRounds.load(); }

void TCommEventThread::Execute() {
  for (;;) {
    std::uint32_t mask = 0;
    ++g_waitRounds;
    const auto result = port_->WaitEvent(mask);
    if (result == platform::SerialWait::Cancelled) break;
    if (result == platform::SerialWait::Event) {
      eventMask_ = mask;
      // OnSignal is only touched on the user-interface thread: Close clears
      // it there. The call keeps this object alive while it runs, even when
      // the port is closed inside it and the thread ends meanwhile.
      const bool ran = handOver_->Run([self = self_.lock(), mask] {
        framework::RunGuarded([&self, mask] {
          if (self->OnSignal) self->OnSignal(self.get(), mask);
        });
      });
      // Closed meanwhile: the cancelled wait ends the loop (and tells the
      // port the hand-over is over). Dropped unrun by an event loop that has
      // ended: nothing is left to hand anything to.
      if (!ran && !terminated_) break;
      continue;
    }
    // The device went away: wait for it with a growing pause instead of
    // failing the same wait again at once, and take it again when it is back.
    gone_ = true;
    int pause = kFirstRetryMs;
    while (!terminated_ && port_->Pause(pause)) {
      ++g_waitRounds;
      if (port_->Reopen()) {
        gone_ = false;
        break;
      }
      pause = std::min(pause * 2, kLongestRetryMs);
    }
    if (gone_ || terminated_) break;
  }
  port_->Purge(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  --g_liveThreads;
}

// ---- TThreadComm

TThreadComm::TThreadComm(void* owner)
    : deviceName_("Com2"), eventChars_(std::make_unique<TCommEventChars>(this)), owner_(owner) {}

TThreadComm::~TThreadComm() { Close(); }

void TThreadComm::CheckOpen() {
  if (open_) RaiseCommError("Port already assigned (open) (Error: %d)", -1);
}

void TThreadComm::Open() {
  std::string error;
  int code = 0;
  {
    std::lock_guard lock(lock_);
    if (open_) {
      error = "Port already assigned (open) (Error: %d)";
      code = -1;
    } else {
      CreateHandle();
      if (open_) {
        try {
          UpdateCommTimeouts();
          UpdateDataControlBlock();
        } catch (...) {
          // A port whose settings were refused is released again, so the
          // component is plainly closed and a later Open or Close is safe.
          DestroyHandle();
          throw;
        }
        if (int e = port_->SetupQueues(readBufSize_, writeBufSize_)) {
          error = "Error initializing Read/Write Buffers (Error: %d)";
          code = e;
        }
        eventThread_ = MakeEventThread(port_, suspendTime_, monitorEvents_);
        eventThread_->OnSignal = [this](TCommEventThread* sender, std::uint32_t mask) {
          HandleCommEvent(sender, mask);
        };
        eventThread_->Resume();
      }
    }
  }
  if (!error.empty()) RaiseCommError(error, code);
}

void TThreadComm::Close() {
  if (!open_) return;
  std::lock_guard lock(lock_);
  if (eventThread_) {
    eventThread_->OnSignal = nullptr;
    // Never joined: the thread may be waiting for this very thread to run a hand-over.
    eventThread_->Terminate();
    eventThread_.reset();
  }
  DestroyHandle();
}

void TThreadComm::CreateHandle() {
  int error = 0;
  auto& driver = platform::serial();
  auto port = driver.Open(deviceName_, error);
  openRefusal_ = port ? std::string() : driver.Refusal();
  if (!port) return;
  port_ = std::move(port);
  open_ = true;
  if (!port_->IsCharacterDevice()) {
    openRefusal_ = "not a serial device";
    DestroyHandle();
    return;
  }
  port_->SetWatchMask(EV_ALL);
}

void TThreadComm::DestroyHandle() {
  if (port_) port_->Close();
  port_.reset();
  open_ = false;
}

void TThreadComm::ApplyFlowControl() {
  switch (flowControl_) {
    case fcDefault:
      return;  // the driver's flow control stays as it is
    case fcNone:
      dcb_.fOutxCtsFlow = dcb_.fOutxDsrFlow = dcb_.fOutX = dcb_.fInX = false;
      dcb_.fDtrControl = DTR_CONTROL_ENABLE;
      dcb_.fRtsControl = RTS_CONTROL_ENABLE;
      return;
    case fcCTS:
      dcb_.fOutxDsrFlow = dcb_.fOutX = dcb_.fInX = false;
      dcb_.fOutxCtsFlow = true;
      dcb_.fDtrControl = DTR_CONTROL_ENABLE;
      dcb_.fRtsControl = RTS_CONTROL_HANDSHAKE;
      return;
    case fcDTR:
      dcb_.fOutxCtsFlow = dcb_.fOutX = dcb_.fInX = false;
      dcb_.fOutxDsrFlow = true;
      dcb_.fDtrControl = DTR_CONTROL_HANDSHAKE;
      dcb_.fRtsControl = RTS_CONTROL_ENABLE;
      return;
    case fcSoftware:
      dcb_.fOutxCtsFlow = dcb_.fOutxDsrFlow = false;
      dcb_.fOutX = dcb_.fInX = true;
      dcb_.fDtrControl = DTR_CONTROL_ENABLE;
      dcb_.fRtsControl = RTS_CONTROL_ENABLE;
      return;
  }
}

void TThreadComm::UpdateDataControlBlock() {
  if (!open_) return;
  port_->SetupQueues(readBufSize_, writeBufSize_);
  port_->GetState(dcb_);
  dcb_.baudRate = BaudRateValue(baudRate_);
  dcb_.parity = ParityCode(parity_);
  dcb_.stopBits = StopBitsCode(stopBits_);
  dcb_.byteSize = DataBitsValue(dataBits_);
  dcb_.xonChar = eventChars_->XOnChar();
  dcb_.xoffChar = eventChars_->XOffChar();
  dcb_.errorChar = eventChars_->ErrorChar();
  dcb_.eofChar = eventChars_->EofChar();
  dcb_.evtChar = eventChars_->EvtChar();
  dcb_.xonLim = 1024;
  dcb_.xoffLim = 1024;
  dcb_.fParity = options_.Contains(coParityCheck);
  dcb_.fDsrSensitivity = options_.Contains(coDsrSensitivity);
  dcb_.fTXContinueOnXoff = options_.Contains(coIgnoreXOff);
  dcb_.fErrorChar = options_.Contains(coErrorChar);
  dcb_.fNull = options_.Contains(coNullStrip);
  ApplyFlowControl();
  if (int e = port_->SetState(dcb_)) RaiseCommError("Error updating DataControlBlock (Error: %d)", e);
}

void TThreadComm::UpdateDataControlBlockLock() {
  std::lock_guard lock(lock_);
  UpdateDataControlBlock();
}

void TThreadComm::UpdateCommTimeouts() {
  if (!open_) return;
  platform::SerialTimeouts t;
  t.readInterval = 0xFFFFFFFFu;
  t.readTotalMultiplier = 0;
  t.readTotalConstant = 1000;
  t.writeTotalMultiplier = WriteTimeoutMultiplier(baudRate_);
  t.writeTotalConstant = 0;
  if (int e = port_->SetTimeouts(t)) RaiseCommError("Error updating CommTimeouts (Error: %d)", e);
}

int TThreadComm::Write(const void* buffer, std::uint32_t count) {
  std::lock_guard lock(lock_);
  if (!open_) return -1;
  std::uint32_t done = 0;
  if (port_->Write(buffer, count, done) != 0) {
    std::uint32_t errors;
    TComStat stat;
    port_->ClearError(errors, stat);
  }
  return static_cast<int>(done);
}

int TThreadComm::Read(void* buffer, std::uint32_t count) {
  std::lock_guard lock(lock_);
  if (!open_) return -1;
  std::uint32_t errors;
  TComStat stat;
  port_->ClearError(errors, stat);
  if (count == 0) return 0;
  std::uint32_t done = 0;
  if (port_->Read(buffer, count, done) != 0) port_->ClearError(errors, stat);
  return static_cast<int>(done);
}

int TThreadComm::InQueCount() {
  if (!open_) return -1;
  std::uint32_t errors;
  TComStat stat;
  port_->ClearError(errors, stat);
  return static_cast<int>(stat.cbInQue);
}

int TThreadComm::OutQueCount() {
  if (!open_) return -1;
  std::uint32_t errors;
  TComStat stat;
  port_->ClearError(errors, stat);
  return static_cast<int>(stat.cbOutQue);
}

void TThreadComm::PurgeIn() {
  if (open_) port_->Purge(PURGE_RXABORT | PURGE_RXCLEAR);
}

void TThreadComm::PurgeOut() {
  if (open_) port_->Purge(PURGE_TXABORT | PURGE_TXCLEAR);
}

void TThreadComm::HandleCommEvent(TCommEventThread* Sender, std::uint32_t Status) {
  std::uint32_t errors = 0;
  TComStat stat;
  if (open_) port_->ClearError(errors, stat);
  // A handler may close (or close and reopen) the port: nothing of this
  // notification runs after that.
  auto current = [this, Sender] { return open_ && eventThread_.get() == Sender; };
  auto raise = [&](std::uint32_t flag, const TNotifyEvent& handler) {
    if ((Status & flag) && handler && current()) handler(this);
  };
  raise(EV_BREAK, OnBreak);
  raise(EV_CTS, OnCts);
  raise(EV_DSR, OnDsr);
  if ((Status & EV_ERR) && OnError && current()) OnError(this, static_cast<int>(errors));
  raise(EV_RING, OnRing);
  raise(EV_RLSD, OnRlsd);
  if ((Status & EV_RXCHAR) && OnRxChar && stat.cbInQue > 0 && current()) OnRxChar(this, stat.cbInQue);
  raise(EV_RXFLAG, OnRxFlag);
  raise(EV_TXEMPTY, OnTxEmpty);
  if (OnComStatEvent && current()) OnComStatEvent(this, Status, stat);
}

void TThreadComm::EscapeComm(std::uint32_t function) {
  if (!open_) RaiseCommError("Port not open (Error: %d)", -1);
  int e;
  {
    std::lock_guard lock(lock_);
    e = port_->Escape(function);
  }
  if (e) RaiseCommError("EscapeCommFunction failure (Error: %d)", e);
}

void TThreadComm::SetDTRState(bool state) { EscapeComm(state ? SETDTR : CLRDTR); }
void TThreadComm::SetRTSState(bool state) { EscapeComm(state ? SETRTS : CLRRTS); }

void TThreadComm::SetBREAKState(bool state) {
  EscapeComm(state ? SETBREAK : CLRBREAK);
  if (open_) {
    std::lock_guard lock(lock_);
    port_->Purge(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  }
}

// True resumes transmission as if XON had come, false holds it as if XOFF had.
void TThreadComm::SetXONState(bool state) { EscapeComm(state ? SETXON : SETXOFF); }

bool TThreadComm::GetModemState(int selector) {
  if (!open_) return false;
  std::uint32_t status = 0;
  if (port_->GetModemStatus(status) != 0) return false;
  switch (selector) {
    case 1:
      return status & MS_CTS_ON;
    case 2:
      return status & MS_DSR_ON;
    case 3:
      return status & MS_RING_ON;
    case 4:
      return status & MS_RLSD_ON;
    default:
      return false;
  }
}

bool TThreadComm::GetComState(int selector) {
  if (!open_) return false;
  std::uint32_t errors;
  TComStat stat;
  port_->ClearError(errors, stat);
  switch (selector) {
    case 2:
      return stat.fDsrHold;
    case 3:
      return stat.fRlsdHold;
    case 4:
      return stat.fXoffHold;
    case 5:
      return stat.fXoffSent;
    default:
      return stat.fCtsHold;
  }
}

void TThreadComm::SetDeviceName(const std::string& name) {
  if (open_ || name == deviceName_) return;
  deviceName_ = name;
}

void TThreadComm::SetReadBufSize(std::uint16_t size) {
  if (!open_) readBufSize_ = size;
}

void TThreadComm::SetWriteBufSize(std::uint16_t size) {
  if (!open_) writeBufSize_ = size;
}

void TThreadComm::SetSuspendTime(std::uint32_t time) {
  if (!open_) suspendTime_ = time;
}

void TThreadComm::SetMonitorEvents(const TCommEventTypes& events) {
  if (open_ || events == monitorEvents_) return;
  monitorEvents_ = events;
}

void TThreadComm::SetBaudRate(TBaudRate rate) {
  if (rate == baudRate_) return;
  baudRate_ = rate;
  if (open_) UpdateDataControlBlockLock();
}

void TThreadComm::SetParity(TParity parity) {
  if (parity == parity_) return;
  parity_ = parity;
  if (open_) UpdateDataControlBlockLock();
}

void TThreadComm::SetStopBits(TStopBits bits) {
  if (bits == stopBits_) return;
  stopBits_ = bits;
  if (open_) UpdateDataControlBlockLock();
}

void TThreadComm::SetDataBits(TDataBits bits) {
  if (bits == dataBits_) return;
  dataBits_ = bits;
  if (open_) UpdateDataControlBlockLock();
}

void TThreadComm::SetOptions(const TCommOptions& options) {
  if (options == options_) return;
  options_ = options;
  if (open_) UpdateDataControlBlockLock();
}

void TThreadComm::SetFlowControl(TFlowControl flow) {
  if (flow == flowControl_) return;
  flowControl_ = flow;
  if (open_) UpdateDataControlBlockLock();
}

bool TThreadComm::PortGone() const { return eventThread_ && eventThread_->PortGone(); }

TComm::TComm(void* owner) : TThreadComm(owner) {}

}  // namespace Comm
