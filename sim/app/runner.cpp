/*
 * Drives the simulator on one thread: Fds and TimeoutMs tell the caller's loop what to wait for
 * and how long, and OnReadable sends each ready descriptor either to the host or to the command
 * reader. Tick advances the UPS to now, flushes due answers and reports events; each command line
 * also ends with a Tick.
 */
#include "sim/app/runner.h"

#include <unistd.h>

#include <algorithm>

namespace sim {

namespace {
// A longer line is dropped whole, up to its newline.
constexpr std::size_t kMaxCommandLine = 1024;
}

Runner::Runner(Ups& ups, Host& host, Console& console, std::ostream& out, int commandFd, bool quitOnCommandEof)
    : ups_(ups),
      host_(host),
      console_(console),
      out_(out),
      commandFd_(commandFd),
      quitOnCommandEof_(quitOnCommandEof),
      lastTickMs_(MonotonicMs()) {}

std::vector<int> Runner::Fds() const {
  std::vector<int> fds = host_.Fds();
  if (commandFd_ >= 0) fds.push_back(commandFd_);
  return fds;
}

void Runner::OnReadable(int fd) {
  if (fd != commandFd_) {
    host_.OnReadable(fd, MonotonicMs());
    return;
  }
  char buffer[512];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  // End of file or an error retires the command descriptor, which drops it from Fds().
  if (n <= 0) {
    commandFd_ = -1;
    if (quitOnCommandEof_) done_ = true;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buffer[i];
    if (c == '\n') {
      if (!discarding_) Command(pending_);
      pending_.clear();
      discarding_ = false;
    } else if (pending_.size() >= kMaxCommandLine) {
      discarding_ = true;
    } else if (!discarding_) {
      pending_ += c;
    }
  }
}

void Runner::Command(const std::string& line) {
  out_ << console_.Execute(line, MonotonicMs()) << std::flush;
  if (console_.QuitRequested()) done_ = true;
  Tick();
}

void Runner::Tick() {
  const std::int64_t now = MonotonicMs();
  ups_.AdvanceTo(now);
  host_.Flush(now);
  for (const std::string& event : ups_.TakeEvents()) {
    out_ << "* " << event << "\n";
    if (onEvent) onEvent(event);
  }
  out_.flush();
  // Moves only once a full kTickMs has passed, so ticks caused by input do not push back the
  // periodic one.
  if (now - lastTickMs_ >= kTickMs) lastTickMs_ = now;
}

int Runner::TimeoutMs() const {
  const std::int64_t now = MonotonicMs();
  std::int64_t wait = lastTickMs_ + kTickMs - now;
  if (const auto due = host_.NextDueMs()) wait = std::min(wait, *due - now);
  // An overdue time gives 0; the wait never exceeds kTickMs.
  return static_cast<int>(std::clamp<std::int64_t>(wait, 0, kTickMs));
}

}  // namespace sim
