#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include "platform/dry_run.h"
#include "platform/linux/hidraw_devices.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/spawn_processes.h"
#include "platform/linux/system_locale.h"
#include "platform/linux/tcp_line_server.h"
#include "platform/linux/system_power.h"
#include "platform/linux/termios_serial.h"
#include "platform/linux/uname_system_info.h"
#include "platform/linux/x11_window_system.h"
#include "platform/linux/xdg_shell_open.h"

namespace platform {

struct LinuxPlatform::Impl {
  PosixClock clock;
  SystemLocale locale;
  X11WindowSystem windows;
  UnameSystemInfo system;
  PosixFileSystem files;
  TermiosSerialDriver serial;
  HidrawDevices hid;
  TcpNetwork network;
  SystemPower power;
  SpawnProcesses processes;
  // This holds a reference to power, which is declared above it and so is built first.
  DryRunPower dryRunPower{power};
  DryRunProcesses dryRunProcesses;
  XdgShellOpen shell;
  // A dry run serves the network server on loopback only: the demo must not reach other computers.
  Impl(const std::string& startupFolder, bool dryRun) : serial(startupFolder), network(dryRun) {}
};

namespace {
std::string CurrentFolder() {
  char buffer[4096];
  // If getcwd fails, for example because the path is longer than the buffer, "." stands for the
  // current folder.
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}
}  // namespace

LinuxPlatform::LinuxPlatform(bool dryRun) : LinuxPlatform(dryRun, CurrentFolder()) {}

LinuxPlatform::LinuxPlatform(bool dryRun, std::string startupFolder)
    : impl_(std::make_unique<Impl>(startupFolder, dryRun)), dryRun_(dryRun), startupFolder_(std::move(startupFolder)) {}
LinuxPlatform::~LinuxPlatform() = default;

void LinuxPlatform::SetHidRoot(const std::string& root) { impl_->hid.SetRoot(root); }

Services LinuxPlatform::services() const {
  Services s;
  s.clock = &impl_->clock;
  s.locale = &impl_->locale;
  s.windows = &impl_->windows;
  s.system = &impl_->system;
  s.files = &impl_->files;
  s.serial = &impl_->serial;
  s.hid = &impl_->hid;
  s.network = &impl_->network;
  // A whole-platform dry run always pretends power-off too, whatever SetPowerDryRun said.
  const bool pretend = dryRun_ || powerDryRun_;
  s.power = pretend ? static_cast<Power*>(&impl_->dryRunPower) : &impl_->power;
  s.processes = pretend ? static_cast<Processes*>(&impl_->dryRunProcesses) : &impl_->processes;
  s.shell = &impl_->shell;
  s.dryRun = dryRun_;
  // This is true in a full dry run as well, not only after SetPowerDryRun.
  s.powerDryRun = pretend;
  return s;
}

}  // namespace platform
