/*
 * Carries UPS requests and answers in fixed-size HID reports that fall due at set times.
 * HostWroteReport takes the request out of an output report, asks the Ups, and shapes the answer
 * through the fault queue. It then queues one input report per burst with its due time. The caller
 * polls NextDueMs and TakeDueReport with its own clock. Unplugging empties the queue and ignores
 * reports until plugged in again.
 */
#include "sim/hid_device.h"

#include <algorithm>

namespace sim {

HidDevice::HidDevice(Ups& ups) : ups_(ups) {}

std::optional<std::string> HidDevice::RequestOf(std::string_view report) {
  if (report.empty()) return std::nullopt;
  // Byte 0 is the report id. For 00 51 31 0D 0D the text after it runs up to the first carriage
  // return, giving "Q1".
  const std::string_view text = report.substr(1);  // after the report id
  const std::size_t cr = text.find('\r');
  if (cr == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(0, cr));
}

std::string HidDevice::InputReport(std::string_view bytes) {
  std::string report(kInputReportSize, '\0');
  // Bytes past the 63 that fit after the id are cut, and the rest of the report stays zero.
  report.replace(1, std::min(bytes.size(), kInputReportSize - 1), bytes.substr(0, kInputReportSize - 1));
  return report;
}

void HidDevice::HostWroteReport(std::string_view report, std::int64_t nowMs) {
  if (!plugged_) return;
  const std::optional<std::string> request = RequestOf(report);
  if (!request) return;
  const std::optional<std::string> answer = ups_.Handle(*request, nowMs);
  if (!answer) return;
  // Each burst of a shaped answer is a report of its own: a split line
  // reaches the host as reports without and with the carriage return.
  std::int64_t t = nowMs + ups_.AnswerDelayMs();
  // A new answer never falls due before the last queued report, so reports leave in the order
  // their requests arrived.
  if (!due_.empty()) t = std::max(t, due_.back().atMs);
  for (Burst& burst : ups_.faults().Shape(*answer, ups_.StatusLine())) {
    // At most kMaxPendingReports wait. Further bursts of this answer are dropped, which can leave
    // a split line without its end.
    if (due_.size() >= kMaxPendingReports) break;
    t += burst.gapMs;
    due_.push_back({t, InputReport(burst.bytes)});
  }
}

std::optional<std::string> HidDevice::TakeDueReport(std::int64_t nowMs) {
  if (due_.empty() || due_.front().atMs > nowMs) return std::nullopt;
  std::string report = std::move(due_.front().report);
  due_.pop_front();
  return report;
}

std::optional<std::int64_t> HidDevice::NextDueMs() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().atMs;
}

void HidDevice::SetCablePlugged(bool plugged) {
  plugged_ = plugged;
  if (!plugged) due_.clear();
}

}  // namespace sim
