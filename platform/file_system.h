#pragma once
#include <string>

namespace platform {

// Whole-file writes that a power cut or a crash cannot leave half done.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Writes the bytes to a new file beside the target, flushes it to the disk
  // and renames it over the target. Returns false (target untouched) when any
  // step fails.
  virtual bool WriteFileAtomically(const std::string& path, const std::string& bytes) = 0;
};

}  // namespace platform
