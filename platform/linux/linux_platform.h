#pragma once
#include <memory>

#include "platform/services.h"

namespace platform {

// The real services of a Linux desktop (X11).
class LinuxPlatform {
 public:
  explicit LinuxPlatform(bool dryRun);
  ~LinuxPlatform();
  Services services() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool dryRun_;
};

}  // namespace platform
