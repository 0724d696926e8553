/*
 * Spawns xdg-open on the path, found through PATH with this process's environment, and returns
 * without waiting while a detached thread reaps it.
 */
#include "platform/linux/xdg_shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

bool XdgShellOpen::OpenDocument(const std::string& path) {
  std::string program = "xdg-open";
  std::string document = path;
  char* argv[] = {program.data(), document.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    // Retries only when a signal interrupts the wait; any other error ends the reaping thread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace platform
