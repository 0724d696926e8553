#pragma once
#include <string>

namespace platform {

// What an action outside the monitor came to. A failure is never reported as
// done, and a dry run says what it would have done.
struct ActionResult {
  enum class Outcome { Done, DryRun, Failed };
  Outcome outcome = Outcome::Failed;
  // What was done, what would have been done, or why it failed.
  std::string text;
  bool done() const { return outcome == Outcome::Done; }
};

// Switches the machine off at the end of an unattended shutdown.
class Power {
 public:
  virtual ~Power() = default;
  // Asks the system to power off without asking the user anything. Returns
  // once the request is accepted or refused; the machine goes down afterwards.
  virtual ActionResult PowerOff() = 0;
  // How PowerOff would go about it, in words for a log.
  virtual std::string Describe() const = 0;
};

}  // namespace platform
