#include "platform/linux/linux_platform.h"

#include "platform/linux/posix_clock.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/system_locale.h"
#include "platform/linux/uname_system_info.h"
#include "platform/linux/x11_window_system.h"

namespace platform {

struct LinuxPlatform::Impl {
  PosixClock clock;
  SystemLocale locale;
  X11WindowSystem windows;
  UnameSystemInfo system;
  PosixFileSystem files;
};

LinuxPlatform::LinuxPlatform(bool dryRun) : impl_(std::make_unique<Impl>()), dryRun_(dryRun) {}
LinuxPlatform::~LinuxPlatform() = default;

Services LinuxPlatform::services() const {
  Services s;
  s.clock = &impl_->clock;
  s.locale = &impl_->locale;
  s.windows = &impl_->windows;
  s.system = &impl_->system;
  s.files = &impl_->files;
  s.dryRun = dryRun_;
  return s;
}

}  // namespace platform
