#include "platform/linux/spawn_processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace platform {

ActionResult SpawnProcesses::Start(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The started program outlives the monitor as a rule; its own session keeps
  // it from being ended with the monitor's terminal or process group.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // glibc reports a failed exec here, so a missing or unrunnable program is
  // known at once.
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  const std::string text = CommandLineText(program, arguments);
  if (rc != 0) return {ActionResult::Outcome::Failed, "cannot start " + text + " (" + std::strerror(rc) + ")"};
  return {ActionResult::Outcome::Done, "started " + text};
}

}  // namespace platform
