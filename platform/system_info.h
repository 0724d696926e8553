#pragma once
#include <string>

namespace platform {

struct SystemVersion {
  std::string name;  // the system's own name, e.g. "Linux"
  int major = 0;
  int minor = 0;
  // The system can be powered off directly (the modern path); otherwise the
  // legacy helper shuts it down.
  bool directPowerOff = true;
  // The system drives USB HID devices and switches the power off itself
  // rather than merely halting. Older systems of the direct family lack both.
  bool usbHidAndPowerDown = true;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual SystemVersion Version() = 0;
  // Identifies this program among the owners of the desktop's windows (a
  // process stands for a thread here).
  virtual unsigned CurrentThreadId() = 0;
};

}  // namespace platform
