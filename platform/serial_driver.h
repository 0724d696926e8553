#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The serial port functions the communications component is written against.
// Codes and flags keep the values of the classic communications API, so the
// component's tables read the same on every driver.
namespace serial_api {

// Line events (watch mask and wait result).
constexpr std::uint32_t EV_RXCHAR = 0x0001, EV_RXFLAG = 0x0002, EV_TXEMPTY = 0x0004, EV_CTS = 0x0008, EV_DSR = 0x0010,
                        EV_RLSD = 0x0020, EV_BREAK = 0x0040, EV_ERR = 0x0080, EV_RING = 0x0100;
constexpr std::uint32_t EV_ALL = 0x01FF;

// Line error flags reported by ClearError.
constexpr std::uint32_t CE_RXOVER = 0x0001, CE_OVERRUN = 0x0002, CE_RXPARITY = 0x0004, CE_FRAME = 0x0008,
                        CE_BREAK = 0x0010;

// Purge flags.
constexpr std::uint32_t PURGE_TXABORT = 0x01, PURGE_RXABORT = 0x02, PURGE_TXCLEAR = 0x04, PURGE_RXCLEAR = 0x08;

// Escape functions.
constexpr std::uint32_t SETXOFF = 1, SETXON = 2, SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6, SETBREAK = 8,
                        CLRBREAK = 9;

// Modem status bits.
constexpr std::uint32_t MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80;

// Parity and stop-bit codes of the line settings.
constexpr std::uint8_t NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
constexpr std::uint8_t ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;

// DTR and RTS control modes.
constexpr std::uint8_t DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2;
constexpr std::uint8_t RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2,
                       RTS_CONTROL_TOGGLE = 3;

}  // namespace serial_api

// The line-settings record: what GetState reports and SetState applies.
struct SerialLineSettings {
  std::uint32_t baudRate = 9600;  // bits per second
  std::uint8_t byteSize = 8;
  std::uint8_t parity = serial_api::NOPARITY;
  std::uint8_t stopBits = serial_api::ONESTOPBIT;
  char xonChar = 17, xoffChar = 19, errorChar = 0, eofChar = 0, evtChar = 0;
  std::uint16_t xonLim = 0, xoffLim = 0;
  bool fBinary = true, fParity = false, fOutxCtsFlow = false, fOutxDsrFlow = false, fDsrSensitivity = false,
       fTXContinueOnXoff = false, fOutX = false, fInX = false, fErrorChar = false, fNull = false, fAbortOnError = false;
  std::uint8_t fDtrControl = serial_api::DTR_CONTROL_ENABLE;
  std::uint8_t fRtsControl = serial_api::RTS_CONTROL_ENABLE;
  bool operator==(const SerialLineSettings&) const = default;
};

// Milliseconds; a read interval of 0xFFFFFFFF means "answer with what is there".
struct SerialTimeouts {
  std::uint32_t readInterval = 0, readTotalMultiplier = 0, readTotalConstant = 0;
  std::uint32_t writeTotalMultiplier = 0, writeTotalConstant = 0;
  bool operator==(const SerialTimeouts&) const = default;
};

// Queue counts and hold flags.
struct SerialStatus {
  bool fCtsHold = false, fDsrHold = false, fRlsdHold = false, fXoffHold = false, fXoffSent = false, fEof = false,
       fTxim = false;
  std::uint32_t cbInQue = 0, cbOutQue = 0;
};

enum class SerialWait {
  Event,      // the mask says what happened
  Cancelled,  // CancelWait or Close
  Gone,       // the device went away (unplugged, peer closed); Reopen may bring it back
};

// One open port. Functions answering int return 0 on success, otherwise an
// error code of the system (errno on Linux). The event thread calls WaitEvent,
// Pause and Reopen; everything else comes from the user-interface thread.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // A serial line rather than a plain file.
  virtual bool IsCharacterDevice() = 0;
  virtual int SetupQueues(std::uint32_t inputSize, std::uint32_t outputSize) = 0;
  virtual int GetState(SerialLineSettings& settings) = 0;
  virtual int SetState(const SerialLineSettings& settings) = 0;
  virtual int SetTimeouts(const SerialTimeouts& timeouts) = 0;
  virtual int SetWatchMask(std::uint32_t mask) = 0;

  // Blocks until a watched event happens, the wait is cancelled or the device goes.
  virtual SerialWait WaitEvent(std::uint32_t& mask) = 0;
  // Wakes a WaitEvent or Pause in progress, and makes later ones answer at once.
  virtual void CancelWait() = 0;
  // Sleeps up to ms; false when cancelled meanwhile.
  virtual bool Pause(int ms) = 0;
  // Opens the same device again after it went (true when it is back).
  virtual bool Reopen() = 0;

  // Bytes transferred go to done, also when an error ends the transfer.
  virtual int Read(void* buffer, std::uint32_t count, std::uint32_t& done) = 0;
  virtual int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) = 0;
  // Reports and clears the line errors; fills the status.
  virtual int ClearError(std::uint32_t& errors, SerialStatus& status) = 0;
  virtual int Purge(std::uint32_t flags) = 0;
  virtual int Escape(std::uint32_t function) = 0;
  virtual int GetModemStatus(std::uint32_t& status) = 0;

  // Releases the device at once; later calls fail, waits answer Cancelled.
  virtual void Close() = 0;
};

class SerialDriver {
 public:
  virtual ~SerialDriver() = default;
  // Opens a port by name, exclusively, for reading and writing; nullptr with
  // error set when that fails.
  virtual std::shared_ptr<SerialPort> Open(const std::string& name, int& error) = 0;
  // Why the last Open left its port alone, in words for the user ("not a
  // serial device", "in use by getty (process 812)", ...); empty when it
  // opened, or when the port simply is not there.
  virtual std::string Refusal() const { return {}; }
};

}  // namespace platform
