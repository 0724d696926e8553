/*
 * The UPS end of a serial line with timed output. HostWrote gathers request bytes; each carriage
 * return sends the request to Answer, which asks the Ups and may queue an echo. Answer then shapes
 * the reply through the fault queue and queues its bursts. Each burst is timed by the answer
 * delay, its gap and its transmission time, never before lineFreeMs_, so bursts do not overlap on
 * the line. TakeDue and TakeDueBursts drain whatever is due by the caller's time.
 */
#include "sim/serial_line.h"

#include <algorithm>

namespace sim {

SerialLine::SerialLine(Ups& ups, SerialLineOptions options) : ups_(ups), options_(options) {}

void SerialLine::HostWrote(std::string_view bytes, std::int64_t nowMs) {
  if (!plugged_) return;
  for (char c : bytes) {
    if (c == '\r') {
      // An overlong request that is being discarded gets no answer, but its carriage return still
      // ends the discard.
      if (!discarding_) Answer(request_, nowMs);
      request_.clear();
      discarding_ = false;
    } else if (c == '\n' || discarding_) {
      continue;
    } else if (request_.size() >= options_.maxRequest) {
      request_.clear();
      discarding_ = true;
    } else {
      request_ += c;
    }
  }
}

void SerialLine::Answer(const std::string& request, std::int64_t nowMs) {
  // Taken before Handle, which advances the UPS clock; the echo follows whether the UPS was awake
  // when the request arrived.
  const bool awake = !ups_.Asleep();
  const std::optional<std::string> answer = ups_.Handle(request, nowMs);
  // An echoing unit sends the request back as it reads it, before it answers.
  if (awake && ups_.HasQuirk(Quirk::Echo) && due_.size() < options_.maxPendingAnswers * 4) {
    const std::string echo = request + "\r";
    lineFreeMs_ = std::max(nowMs, lineFreeMs_) + LineMs(echo.size());
    due_.push_back({lineFreeMs_, echo, false});
  }
  if (!answer) return;
  // A host that floods the line gets answers only as fast as they can go
  // out; the rest is dropped so nothing grows without bound.
  const auto queued = std::count_if(due_.begin(), due_.end(), [](const Due& d) { return d.endsAnswer; });
  // Only entries that end an answer are counted, so a split answer counts once toward
  // maxPendingAnswers.
  if (static_cast<std::size_t>(queued) >= options_.maxPendingAnswers) return;
  std::vector<Burst> bursts = ups_.faults().Shape(*answer, ups_.StatusLine());
  // The first burst waits for the answer delay and for the line to finish what is already queued.
  std::int64_t t = std::max(nowMs + ups_.AnswerDelayMs(), lineFreeMs_);
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    // Each due time adds the gap and the bytes' transmission time: 47 bytes at 2400 baud add
    // ceil(470000 / 2400) = 196 ms.
    t += bursts[i].gapMs + LineMs(bursts[i].bytes.size());
    due_.push_back({t, std::move(bursts[i].bytes), i + 1 == bursts.size()});
  }
  // A silenced answer queues nothing and leaves the line's free time unchanged.
  if (!bursts.empty()) lineFreeMs_ = t;
}

std::int64_t SerialLine::LineMs(std::size_t bytes) const {
  if (options_.baud <= 0) return 0;
  // Ten bits per byte, rounded up: one byte at 2400 baud takes ceil(10000 / 2400) = 5 ms.
  return (static_cast<std::int64_t>(bytes) * 10 * 1000 + options_.baud - 1) / options_.baud;
}

std::vector<std::string> SerialLine::TakeDueBursts(std::int64_t nowMs) {
  std::vector<std::string> out;
  while (!due_.empty() && due_.front().atMs <= nowMs) {
    out.push_back(std::move(due_.front().bytes));
    due_.pop_front();
  }
  return out;
}

std::string SerialLine::TakeDue(std::int64_t nowMs) {
  std::string out;
  for (const std::string& burst : TakeDueBursts(nowMs)) out += burst;
  return out;
}

std::optional<std::int64_t> SerialLine::NextDueMs() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().atMs;
}

void SerialLine::SetCablePlugged(bool plugged) {
  // Setting the same state again changes nothing and keeps queued bytes.
  if (plugged == plugged_) return;
  plugged_ = plugged;
  if (!plugged) {
    due_.clear();
    request_.clear();
    discarding_ = false;
  }
}

}  // namespace sim
