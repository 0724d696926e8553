#pragma once
#include <functional>

#include "platform/file_system.h"

namespace platform {

class PosixFileSystem : public FileSystem {
 public:
  bool WriteFileAtomically(const std::string& path, const std::string& bytes) override;

  // Tests only: runs after the new file is on the disk and before it replaces
  // the old one, to interrupt a save at its most delicate point.
  std::function<void(const std::string& tempPath)> beforeRename;
};

}  // namespace platform
