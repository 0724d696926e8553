#pragma once
#include <memory>
#include <string>

#include "platform/services.h"

namespace platform {

// The real services of a Linux desktop (X11).
class LinuxPlatform {
 public:
  explicit LinuxPlatform(bool dryRun);
  // startupFolder: the folder that was current when the program started;
  // port names such as "COM1" may point into its ports/ folder.
  LinuxPlatform(bool dryRun, std::string startupFolder);
  ~LinuxPlatform();
  Services services() const;
  const std::string& StartupFolder() const { return startupFolder_; }
  // HID devices from <root>/sys and <root>/dev instead of the system's (a
  // simulated UPS lays out such a tree).
  void SetHidRoot(const std::string& root);
  // Power-off and program starts become dry-run stand-ins even when the rest
  // is real (always so when the whole platform is a dry run).
  void SetPowerDryRun(bool on) { powerDryRun_ = on; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool dryRun_;
  bool powerDryRun_ = false;
  std::string startupFolder_;
};

}  // namespace platform
