#include "platform/linux/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {
std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

bool PosixFileSystem::WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  const std::string tempPath(name.data());
  auto fail = [&] {
    if (fd >= 0) close(fd);
    unlink(tempPath.c_str());
    return false;
  };
  // Keep the permissions of the file being replaced; a new one gets 0644.
  struct stat old {};
  fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail();
  if (close(fd) != 0) {
    fd = -1;
    return fail();
  }
  fd = -1;
  if (beforeRename) beforeRename(tempPath);
  if (rename(tempPath.c_str(), path.c_str()) != 0) return fail();
  // The rename itself must reach the disk too.
  int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace platform
