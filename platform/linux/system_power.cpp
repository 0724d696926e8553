/*
 * Powers the machine off by asking systemd-logind over D-Bus first and, only when that call is not
 * accepted, running "systemctl poweroff" and waiting a bounded time for its exit status. PowerOff
 * chains the two helpers and folds their texts into one ActionResult, so a success through the
 * fallback still carries the reason logind failed. AskLogind talks either to the shared system bus
 * or to a private connection at the configured address, and closes a private one after its single
 * call. RunSystemctl polls waitpid instead of blocking so that its deadline can be kept.
 */
#include "platform/linux/system_power.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {
constexpr int kLogindTimeoutMs = 5000;
}

SystemPower::SystemPower(std::string busAddress, std::string systemctl, int systemctlWaitMs)
    : busAddress_(std::move(busAddress)), systemctl_(std::move(systemctl)), systemctlWaitMs_(systemctlWaitMs) {}

std::string SystemPower::Describe() const {
  return "PowerOff(interactive=false) to org.freedesktop.login1 on the " +
         (busAddress_.empty() ? std::string("system bus") : "bus " + busAddress_) + ", else " + systemctl_ +
         " poweroff";
}

ActionResult SystemPower::PowerOff() {
  ActionResult logind = AskLogind();
  if (logind.done()) return logind;
  ActionResult systemctl = RunSystemctl();
  // A fallback success reads, for example, "systemctl poweroff accepted (logind unreachable (no
  // bus))".
  if (systemctl.done()) return {ActionResult::Outcome::Done, systemctl.text + " (" + logind.text + ")"};
  return {ActionResult::Outcome::Failed, "power-off failed: " + logind.text + "; " + systemctl.text};
}

ActionResult SystemPower::AskLogind() const {
  // Static, so the numbering runs across every SystemPower object; Qt hands back an existing
  // connection when a name is reused, so each private connection gets a fresh name such as
  // mainsguard-power-1, then mainsguard-power-2.
  static std::atomic<int> connections{0};
  QDBusConnection bus = busAddress_.empty()
                            ? QDBusConnection::systemBus()
                            : QDBusConnection::connectToBus(QString::fromStdString(busAddress_),
                                                            QStringLiteral("mainsguard-power-%1").arg(++connections));
  if (!bus.isConnected()) {
    std::string why = bus.lastError().message().toStdString();
    // Only the private connection is disconnected; the system bus connection belongs to Qt and
    // stays open.
    if (!busAddress_.empty()) QDBusConnection::disconnectFromBus(bus.name());
    return {ActionResult::Outcome::Failed, "logind unreachable (" + (why.empty() ? "no bus" : why) + ")"};
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
  // Not interactive: nobody is at the keyboard to answer an authentication prompt.
  call << false;
  // Blocks the caller for up to kLogindTimeoutMs (5000 ms); a timeout comes back as an error reply
  // and so leads PowerOff on to systemctl.
  QDBusMessage reply = bus.call(call, QDBus::Block, kLogindTimeoutMs);
  if (!busAddress_.empty()) QDBusConnection::disconnectFromBus(bus.name());
  if (reply.type() == QDBusMessage::ReplyMessage) return {ActionResult::Outcome::Done, "logind accepted PowerOff"};
  return {ActionResult::Outcome::Failed, "logind refused PowerOff (" + reply.errorName().toStdString() + ": " +
                                             reply.errorMessage().toStdString() + ")"};
}

ActionResult SystemPower::RunSystemctl() const {
  const std::string name = systemctl_ + " poweroff";
  char* argv[] = {const_cast<char*>(systemctl_.c_str()), const_cast<char*>("poweroff"), nullptr};
  pid_t pid = 0;
  // A bare name such as "systemctl" is looked up in PATH with posix_spawnp; any name with a slash,
  // such as "/usr/bin/systemctl", is run exactly as given.
  const bool searchPath = systemctl_.find('/') == std::string::npos;
  const int rc = searchPath ? posix_spawnp(&pid, systemctl_.c_str(), nullptr, nullptr, argv, environ)
                            : posix_spawn(&pid, systemctl_.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return {ActionResult::Outcome::Failed, name + " could not be started (" + std::strerror(rc) + ")"};
  // Bounded: a hung systemctl must not hold the monitor for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(systemctlWaitMs_);
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop falls through to the
    // deadline check and a 20 ms sleep.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      return {ActionResult::Outcome::Failed, name + ": lost track of it (" + std::strerror(errno) + ")"};
    if (std::chrono::steady_clock::now() >= deadline) {
      // Given up on: it must not power off later, behind the failure already reported.
      kill(pid, SIGKILL);
      // Reaps the killed child so it does not linger as a zombie.
      waitpid(pid, &status, 0);
      return {ActionResult::Outcome::Failed,
              name + " gave no answer within " + std::to_string(systemctlWaitMs_) + " ms"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {ActionResult::Outcome::Done, name + " accepted"};
  // Exit status 127 is read as the program not being found, the status a failed exec
  // conventionally leaves.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return {ActionResult::Outcome::Failed, name + " could not be started (not found)"};
  if (WIFEXITED(status))
    return {ActionResult::Outcome::Failed, name + " ended with exit code " + std::to_string(WEXITSTATUS(status))};
  return {ActionResult::Outcome::Failed, name + " was ended by a signal"};
}

}  // namespace platform
