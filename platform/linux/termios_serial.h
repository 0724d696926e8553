#pragma once
#include <memory>
#include <string>

#include "platform/serial_driver.h"

namespace platform {

// The path a port name stands for: "COM1".."COM4" (any case) are
// <startupFolder>/ports/comN when that entry exists (usually a symlink, and a
// dangling one is not skipped: the port is simply absent), else
// /dev/ttyS0../dev/ttyS3; a name starting with "/" is a path already. Empty
// for any other name.
std::string ResolvePortName(const std::string& name, const std::string& startupFolder);

// Where the driver learns who else holds a port and which ports are the
// system console; tests point them at a tree of their own.
struct SerialSystemFiles {
  std::string proc = "/proc";  // <proc>/<pid>/fd, <proc>/consoles
  std::string sys = "/sys";    // <sys>/dev/char/M:m/subsystem, <sys>/class/tty/console/active
};

// Serial ports on termios: exclusive opens, raw lines, event waits by poll.
// A port is left alone, its settings untouched, when it is not a serial line,
// when it is the system console, or when another program has it open (as far
// as the user may see other programs' files): nothing is changed on it before
// it is held exclusively.
class HolderWatch;

class TermiosSerialDriver : public SerialDriver {
 public:
  explicit TermiosSerialDriver(std::string startupFolder, SerialSystemFiles files = {});
  ~TermiosSerialDriver() override;
  std::shared_ptr<SerialPort> Open(const std::string& name, int& error) override;
  std::string Refusal() const override { return refusal_; }
  const std::string& StartupFolder() const { return startupFolder_; }

 private:
  std::string startupFolder_;
  SerialSystemFiles files_;
  std::string refusal_;
  std::unique_ptr<HolderWatch> holders_;  // used by Open only, on the thread that opens
};

}  // namespace platform
