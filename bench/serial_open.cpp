// The cost of opening a port that is present but silent, as the port scan
// does once a pass while nothing answers: a pseudo-terminal held by this
// program's far end, opened and closed through the serial driver ROUNDS
// times. Prints the CPU time (user and system) of one open, and how many
// processes and descriptors the machine had then, since the check for other
// programs holding the port looks at every one of them.
// usage: serial_open [ROUNDS]   (200)
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/linux/termios_serial.h"

namespace {

double CpuMs() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(r.ru_utime) + ms(r.ru_stime);
}

void CountProcesses(int& processes, int& descriptors) {
  processes = descriptors = 0;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& p : fs::directory_iterator("/proc", ec)) {
    const std::string name = p.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    ++processes;
    for (fs::directory_iterator it(p.path() / "fd", ec), end; !ec && it != end; it.increment(ec)) ++descriptors;
    ec.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("posix_openpt");
    return 1;
  }
  char folder[] = "/tmp/mg-serial-open-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  const std::string ports = std::string(folder) + "/ports";
  ::mkdir(ports.c_str(), 0755);
  if (::symlink(::ptsname(master), (ports + "/com1").c_str()) != 0) return 1;

  platform::TermiosSerialDriver driver(folder);
  int failed = 0;
  const double before = CpuMs();
  for (int i = 0; i < rounds; ++i) {
    int error = 0;
    auto port = driver.Open("COM1", error);
    if (!port) {
      ++failed;
      continue;
    }
    port->Close();
  }
  const double spent = CpuMs() - before;
  int processes = 0, descriptors = 0;
  CountProcesses(processes, descriptors);
  std::printf("%d opens (%d failed): %.3f ms of CPU each; %d processes, %d descriptors on the machine\n", rounds, failed,
              spent / rounds, processes, descriptors);
  ::unlink((ports + "/com1").c_str());
  ::rmdir(ports.c_str());
  ::rmdir(folder);
  return failed == 0 ? 0 : 1;
}
