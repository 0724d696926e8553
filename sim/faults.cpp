/*
 * Names the wire faults and applies them one per answer. Inject appends to a first-in-first-out
 * queue capped at kMaxQueued. Shape pops the front fault and rewrites the answer into timed
 * bursts; with an empty queue it returns the answer as a single burst with no gap. One table maps
 * names to faults and back, and an unknown name or value gives nothing or "?".
 */
#include "sim/faults.h"

#include <algorithm>

namespace sim {

namespace {

struct NamedFault {
  const char* name;
  Fault fault;
};

constexpr NamedFault kNames[] = {
    {"short", Fault::Short}, {"long", Fault::Long}, {"nul", Fault::Nul},         {"split", Fault::Split},
    {"multi", Fault::Multi}, {"nocr", Fault::NoCr}, {"silence", Fault::Silence},
};

// Long enough for a serial host to see separate reads, short against its
// one-second poll.
constexpr std::int64_t kSplitGapMs = 60;

}  // namespace

std::optional<Fault> FaultFromName(std::string_view name) {
  for (const auto& n : kNames)
    if (name == n.name) return n.fault;
  return std::nullopt;
}

const char* FaultName(Fault fault) {
  for (const auto& n : kNames)
    if (n.fault == fault) return n.name;
  return "?";
}

void Faults::Inject(Fault fault, int count) {
  // The count stops at the cap: with 999 queued, "inject nul 5" adds one. A count of zero or below
  // adds none.
  for (int i = 0; i < count && queue_.size() < kMaxQueued; ++i) queue_.push_back(fault);
}

std::vector<Burst> Faults::Shape(const std::string& answer, const std::string& extraLine) {
  if (queue_.empty()) return {{0, answer}};
  const Fault fault = queue_.front();
  queue_.pop_front();

  std::string line = answer;
  // Edits land before a trailing carriage return, so the return stays last. body is the line
  // length without it.
  const bool hasCr = !line.empty() && line.back() == '\r';
  const std::size_t body = hasCr ? line.size() - 1 : line.size();
  switch (fault) {
    case Fault::Short:
      // "AB\r" has body 2, so index 1 goes and "A\r" remains. An answer that is only "\r" is left
      // unchanged.
      if (body > 0) line.erase(body - 1, 1);
      return {{0, line}};
    case Fault::Long:
      line.insert(body, 1, ' ');
      return {{0, line}};
    case Fault::Nul:
      // For "(230\r" (size 5, mid 2), bytes 1 and 2 are replaced. Lines shorter than 3 bytes pass
      // unchanged.
      if (line.size() >= 3) {
        const std::size_t mid = line.size() / 2;
        line[mid - 1] = '\0';
        line[mid] = static_cast<char>(0xC8);
      }
      return {{0, line}};
    case Fault::Split: {
      // A 9-byte answer gives a=3 and b=6: three 3-byte pieces, the last two each after a 60 ms
      // gap.
      const std::size_t a = line.size() / 3, b = 2 * line.size() / 3;
      std::vector<Burst> bursts{
          {0, line.substr(0, a)}, {kSplitGapMs, line.substr(a, b - a)}, {kSplitGapMs, line.substr(b)}};
      // Short answers leave empty pieces. A 2-byte answer gives "", "x" and "y"; the empty first
      // piece is removed, so the first piece left still carries a 60 ms gap.
      std::erase_if(bursts, [](const Burst& burst) { return burst.bytes.empty(); });
      return bursts;
    }
    case Fault::Multi:
      return {{0, line + extraLine}};
    case Fault::NoCr:
      if (hasCr) line.pop_back();
      return {{0, line}};
    case Fault::Silence:
      // No bursts at all: the host hears nothing for this request.
      return {};
  }
  return {{0, line}};
}

}  // namespace sim
