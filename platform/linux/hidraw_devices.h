#pragma once
#include <string>

#include "platform/hid_devices.h"

namespace platform {

// HID devices through hidraw. Devices are listed from
// <sys>/class/hidraw/hidrawN/device/uevent (HID_ID=bus:vendor:product in hex,
// HID_NAME=, and where present HID_VERSION= in hex, else the bcdDevice file of
// the USB device above it; 0 when neither is there) and opened as
// <dev>/hidrawN. Both roots are settings, so tests can lay out a device tree.
class HidrawDevices : public HidDevices {
 public:
  explicit HidrawDevices(std::string sysRoot = "/sys", std::string devRoot = "/dev");
  // A whole tree: <root>/sys and <root>/dev.
  void SetRoot(const std::string& root);
  void SetRoots(std::string sysRoot, std::string devRoot);

  // No hidraw class folder means the system has no hidraw support.
  bool Available() override;
  std::vector<HidDeviceInfo> Enumerate() override;
  std::unique_ptr<HidHandle> Open(const std::string& path) override;

 private:
  std::string sysRoot_, devRoot_;
};

}  // namespace platform
