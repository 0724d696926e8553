#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sim/ups.h"

namespace sim {

// The simulator's commands, one text line each ("mains off", "load 45", ...),
// shared by standard input and the control panel.
class Console {
 public:
  struct Hooks {
    std::function<void(bool plugged)> setCablePlugged;  // cable pull/plug
    std::function<bool()> cablePlugged;
    std::function<bool(bool present)> setPortPresent;  // port remove/add; false when there is no serial port
  };

  Console(Ups& ups, Hooks hooks);

  // Runs one command at the time nowMs; the reply is what the user is told
  // (one or more lines ending in "\n", empty for a blank line).
  std::string Execute(std::string_view line, std::int64_t nowMs);
  bool QuitRequested() const { return quit_; }
  bool CablePlugged() const { return !hooks_.cablePlugged || hooks_.cablePlugged(); }

  static const char* HelpText();
  // The state in a few lines: the status answer and what it means.
  std::string Summary() const;

 private:
  Ups& ups_;
  Hooks hooks_;
  bool quit_ = false;
};

// The status answer with its carriage return made visible.
std::string Printable(std::string_view line);

}  // namespace sim
