#pragma once
#include "platform/shell_open.h"

namespace platform {

// xdg-open, started directly (never through a shell) and reaped in the
// background so no finished opener is left behind.
class XdgShellOpen : public ShellOpen {
 public:
  bool OpenDocument(const std::string& path) override;
};

}  // namespace platform
