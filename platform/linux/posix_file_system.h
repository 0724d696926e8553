#pragma once
#include <functional>

#include "platform/file_system.h"

namespace platform {

class PosixFileSystem : public FileSystem {
 public:
  bool WriteFileAtomically(const std::string& path, const std::string& bytes) override;
  void RemoveLeftovers(const std::string& path) override;

  // The name a write gives its new file before it replaces the target:
  // <target>.saving-XXXXXX.
  static constexpr const char* kTemporaryMark = ".saving-";

  // Tests only: runs after the new file is on the disk and before it replaces
  // the old one, to interrupt a save at its most delicate point.
  std::function<void(const std::string& tempPath)> beforeRename;
  // Tests only: runs when a file written in place is on the disk and not yet
  // cut to its new length.
  std::function<void(const std::string& path)> beforeTruncate;
};

}  // namespace platform
