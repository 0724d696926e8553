#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ups.h"

namespace sim {

// The UPS as a USB HID device: it takes output reports and gives back input
// reports, at the times the caller names.
//
// Output report, 9 bytes:    Input report, 64 bytes:
//   0      report id 0         0       report id 0
//   1..n   request text        1..n    answer line, "\r" included
//   n+1    0x0D                n+1..63 0
//   ..8    0
// The request is the text up to the first carriage return. A host that sends
// "Q1\r" as 00 51 31 0D 0D 00 00 00 00 is asking "Q1".
class HidDevice {
 public:
  static constexpr std::size_t kOutputReportSize = 9;
  static constexpr std::size_t kInputReportSize = 64;
  static constexpr std::uint16_t kVendorId = 0x0F03;
  static constexpr std::uint16_t kProductId = 0x0001;
  static constexpr std::size_t kMaxPendingReports = 16;

  explicit HidDevice(Ups& ups);

  void HostWroteReport(std::string_view report, std::int64_t nowMs);
  // The next input report due by nowMs, if any.
  std::optional<std::string> TakeDueReport(std::int64_t nowMs);
  std::optional<std::int64_t> NextDueMs() const;

  // Unplugged, the device takes no reports and what was on its way is lost.
  void SetCablePlugged(bool plugged);
  bool CablePlugged() const { return plugged_; }

  // A request as the device reads it out of an output report; nothing when
  // the report holds no carriage return.
  static std::optional<std::string> RequestOf(std::string_view report);
  // The input report that carries these bytes (cut to fit).
  static std::string InputReport(std::string_view bytes);

 private:
  struct Due {
    std::int64_t atMs;
    std::string report;
  };
  Ups& ups_;
  bool plugged_ = true;
  std::deque<Due> due_;
};

}  // namespace sim
