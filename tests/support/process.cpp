/*
 * Starts a program in a forked child with its standard input on a pipe and its standard output and
 * error sent into temporary files, then lets a test feed it, wait for it, poll it or stop it. The
 * constructor names and creates both files before forking so the child can open them by path, and
 * the parent keeps only the pipe's write end. Wait and Running reap the child through waitpid and
 * set reaped_, which Terminate checks so that a reaped id is not signalled again. Stdout and
 * Stderr read the files back whole, and WaitUntil polls any condition every 20 ms.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/test_platform.h"

namespace testing_support {

namespace {
// mkstemp replaces the XXXXXX in place and creates the file; only the name is kept, and the file
// stays until the destructor unlinks it.
std::string TempName(const char* what) {
  std::string tmpl = "/tmp/mainsguard-child-" + std::string(what) + "-XXXXXX";
  int fd = mkstemp(tmpl.data());
  if (fd >= 0) close(fd);
  return tmpl;
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::map<std::string, std::string>& env, const std::vector<std::string>& unset)
    : out_(TempName("out")), err_(TempName("err")) {
  int in[2];
  // dup2 onto descriptor 0 gives a copy without close-on-exec, so after execv the child keeps
  // stdin while both original pipe ends close.
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in[0], 0);
    int out = open(out_.c_str(), O_WRONLY | O_TRUNC);
    int err = open(err_.c_str(), O_WRONLY | O_TRUNC);
    dup2(out, 1);
    dup2(err, 2);
    // The codes 126 (bad folder) and 127 (exec failed) reach the test as Wait's result.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // Removals run before settings, so a name in both lists ends up set.
    for (auto& name : unset) unsetenv(name.c_str());
    for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a path to the program.
    execv(args[0], args.data());
    _exit(127);
  }
  // The child sees end of input only when stdin_ is closed, which happens in the destructor.
  close(in[0]);
  stdin_ = in[1];
}

void ChildProcess::WriteStdin(const std::string& text) {
  if (stdin_ >= 0 && write(stdin_, text.data(), text.size()) < 0) throw std::runtime_error("write to child failed");
}

ChildProcess::~ChildProcess() {
  // Closing stdin before SIGTERM gives the child end of input first.
  if (stdin_ >= 0) close(stdin_);
  Terminate();
  unlink(out_.c_str());
  unlink(err_.c_str());
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (reaped_) return std::nullopt;
  // Polls every 20 ms; death by a signal returns the negated number, e.g. SIGTERM (15) gives -15.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return -WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool ChildProcess::Running() {
  if (reaped_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    return false;
  }
  return true;
}

void ChildProcess::Terminate() {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGTERM);
  // SIGTERM gets up to 3 s; only if the child is still unreaped does SIGKILL follow, with another
  // 3 s.
  if (!Wait(3000)) {
    kill(pid_, SIGKILL);
    Wait(3000);
  }
}

std::string ChildProcess::Stdout() const { return ReadFile(out_); }
std::string ChildProcess::Stderr() const { return ReadFile(err_); }

// The condition is tested before the deadline, so a condition already true returns true even with
// a timeout of 0.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testing_support
