#pragma once
#include <string>

namespace platform {

// Whole-file writes that a power cut or a crash cannot leave half done.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Writes the whole file at path (through symbolic links, to their target).
  // Where the folder allows it, a new file beside the target is flushed to
  // the disk and renamed over it, so the old file stays whole until the new
  // one is complete. Where only the file itself is writable, it is written
  // in place, flushed and only then cut to length, so an interruption never
  // leaves it shorter than either version. False when neither is possible or
  // a step fails.
  virtual bool WriteFileAtomically(const std::string& path, const std::string& bytes) = 0;
  // Removes what interrupted writes of the file at path left beside it.
  virtual void RemoveLeftovers(const std::string& path) { (void)path; }
};

}  // namespace platform
