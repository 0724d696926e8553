#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A program started by a test, with its output captured in files; stopped by
// its process id if the test has not waited for it.
class ChildProcess {
 public:
  // env: variables to set ("" value with unset=true removes one).
  ChildProcess(const std::vector<std::string>& argv, const std::string& cwd,
               const std::map<std::string, std::string>& env = {}, const std::vector<std::string>& unset = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code, or nullopt if it did not end within the time (or died of a signal: -signal).
  std::optional<int> Wait(int timeoutMs);
  bool Running();
  void Terminate();
  std::string Stdout() const;
  std::string Stderr() const;
  // Sends text to the program's standard input (a pipe that stays open until
  // the object goes, so programs that end at end of input keep running).
  void WriteStdin(const std::string& text);

 private:
  int stdin_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string out_, err_;
};

// Polls a condition until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

}  // namespace testing_support
