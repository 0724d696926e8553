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

struct SerialLineOptions {
  int baud = 2400;                     // paces the answers (10 bits a byte); 0 delivers them at once
  std::size_t maxRequest = 64;         // a longer run without "\r" is thrown away up to the next "\r"
  std::size_t maxPendingAnswers = 16;  // requests beyond that while answers are queued go unanswered
};

// The UPS end of a serial cable, byte by byte. The host's bytes go in with
// the time they were written; requests are cut at "\r" (line feeds are
// ignored) and answered by the UPS; the answer bytes come out when they are
// due: after the UPS's answer delay and the time the line needs to carry
// them, one answer after the other, shaped by any injected fault. No clock of
// its own: the caller says what time it is.
class SerialLine {
 public:
  explicit SerialLine(Ups& ups, SerialLineOptions options = {});

  void HostWrote(std::string_view bytes, std::int64_t nowMs);
  // Everything due by nowMs, in order, as one string.
  std::string TakeDue(std::int64_t nowMs);
  // The same, one entry per burst as the line carries them.
  std::vector<std::string> TakeDueBursts(std::int64_t nowMs);
  // When the next bytes are due, if any are on their way.
  std::optional<std::int64_t> NextDueMs() const;

  // A pulled cable carries nothing either way; what was on its way is lost.
  void SetCablePlugged(bool plugged);
  bool CablePlugged() const { return plugged_; }

  Ups& ups() { return ups_; }

 private:
  struct Due {
    std::int64_t atMs;
    std::string bytes;
    bool endsAnswer;
  };
  void Answer(const std::string& request, std::int64_t nowMs);
  std::int64_t LineMs(std::size_t bytes) const;

  Ups& ups_;
  SerialLineOptions options_;
  std::string request_;
  bool discarding_ = false;
  bool plugged_ = true;
  std::deque<Due> due_;
  std::int64_t lineFreeMs_ = 0;
};

}  // namespace sim
