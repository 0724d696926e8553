#pragma once
#include <string>

#include "platform/serial_driver.h"

namespace platform {

// The path a port name stands for: "COM1".."COM4" (any case) are
// <startupFolder>/ports/comN when that entry exists (usually a symlink, and a
// dangling one is not skipped: the port is simply absent), else
// /dev/ttyS0../dev/ttyS3; a name starting with "/" is a path already. Empty
// for any other name.
std::string ResolvePortName(const std::string& name, const std::string& startupFolder);

// Serial ports on termios: exclusive opens, raw lines, event waits by poll.
class TermiosSerialDriver : public SerialDriver {
 public:
  explicit TermiosSerialDriver(std::string startupFolder);
  std::shared_ptr<SerialPort> Open(const std::string& name, int& error) override;
  const std::string& StartupFolder() const { return startupFolder_; }

 private:
  std::string startupFolder_;
};

}  // namespace platform
