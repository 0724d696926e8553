#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Ways the next answers can go wrong on the wire, for exercising the host's
// line handling.
enum class Fault {
  Short,    // one character missing before the carriage return
  Long,     // one extra character before the carriage return
  Nul,      // a NUL and an 8-bit byte in the middle of the line
  Split,    // the line arrives in three bursts with pauses between them
  Multi,    // a second line (the status) follows in the same burst
  NoCr,     // the carriage return is missing
  Silence,  // no answer at all
};

std::optional<Fault> FaultFromName(std::string_view name);
const char* FaultName(Fault fault);

// A piece of an answer as it reaches the host at once; the gap is the pause on
// the line before it.
struct Burst {
  std::int64_t gapMs = 0;
  std::string bytes;
};

// Faults waiting for the next answers, first in first out, one per answer.
class Faults {
 public:
  static constexpr std::size_t kMaxQueued = 1000;

  void Inject(Fault fault, int count = 1);
  void Clear() { queue_.clear(); }
  std::size_t Queued() const { return queue_.size(); }

  // The bursts one answer goes out as, the next queued fault applied (and
  // used up). extraLine is what Multi appends.
  std::vector<Burst> Shape(const std::string& answer, const std::string& extraLine);

 private:
  std::deque<Fault> queue_;
};

}  // namespace sim
