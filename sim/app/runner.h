#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/app/pty_host.h"
#include "sim/console.h"
#include "sim/ups.h"

namespace sim {

// One turn of the simulator's loop, whoever waits for the file descriptors
// (poll in the console program, Qt's socket notifiers under the panel):
// requests from the ports, commands from standard input, answers when due,
// and what happened to the UPS told on the output.
class Runner {
 public:
  static constexpr int kTickMs = 1000;

  Runner(Ups& ups, Host& host, Console& console, std::ostream& out, int commandFd, bool quitOnCommandEof);

  // Descriptors to wait on for reading: the ports and, while open, the
  // command input.
  std::vector<int> Fds() const;
  void OnReadable(int fd);
  // Lets time pass to now: answers that are due go out, events are told.
  void Tick();
  // How long the caller may wait before the next Tick is needed.
  int TimeoutMs() const;
  bool Done() const { return done_; }
  // Changes whenever Fds() does.
  int Generation() const { return host_.Generation() * 2 + (commandFd_ >= 0 ? 1 : 0); }
  void Quit() { done_ = true; }

  std::function<void(const std::string&)> onEvent;  // besides the output

 private:
  void Command(const std::string& line);

  Ups& ups_;
  Host& host_;
  Console& console_;
  std::ostream& out_;
  int commandFd_;
  bool quitOnCommandEof_;
  std::string pending_;
  bool discarding_ = false;
  bool done_ = false;
  std::int64_t lastTickMs_;
};

}  // namespace sim
