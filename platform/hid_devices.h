#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A present HID device as the system lists it.
struct HidDeviceInfo {
  std::string path;  // what Open takes
  std::string name;
  std::uint32_t vendorId = 0, productId = 0;
  std::uint32_t version = 0;    // 0 when the system does not report one
  bool attributesRead = false;  // the ids above could be read
};

enum class HidReadResult { Completed, Timeout, Failed };

// One opened device.
class HidHandle {
 public:
  virtual ~HidHandle() = default;
  // Writes one report (report id first); 0 or the system's error code.
  virtual int Write(const std::uint8_t* report, std::size_t size) = 0;
  // Reads one input report, waiting at most timeoutMs for it.
  virtual HidReadResult Read(std::uint8_t* buffer, std::size_t size, int timeoutMs, std::size_t& got) = 0;
  // Drops a read in progress.
  virtual void Cancel() = 0;
};

// The system's HID devices.
class HidDevices {
 public:
  virtual ~HidDevices() = default;
  // The system can list and open HID devices at all.
  virtual bool Available() = 0;
  virtual std::vector<HidDeviceInfo> Enumerate() = 0;
  // Opens a device for reading and writing, sharing it; nullptr on failure.
  virtual std::unique_ptr<HidHandle> Open(const std::string& path) = 0;
};

}  // namespace platform
