#pragma once
#include <string>

namespace platform {

// Hands a document to the desktop's own opener, as a double click in the
// file manager does, without waiting for it. What the opener then does
// (a missing file, no program for the kind) is the desktop's business.
class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  // False when the opener itself could not be started.
  virtual bool OpenDocument(const std::string& path) = 0;
};

}  // namespace platform
