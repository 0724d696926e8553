#include "platform/linux/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, following symbolic links (a dangling one
// names the file it would create). A loop of links gives the path itself.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1);
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size() - 1);
    if (n <= 0) return current;
    std::string next(target.data(), static_cast<std::size_t>(n));
    current = next[0] == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  return path;
}

bool WriteAll(int fd, const std::string& bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool IsLeftoverName(const std::string& name, const std::string& base) {
  const std::string prefix = base + PosixFileSystem::kTemporaryMark;
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

}  // namespace

bool PosixFileSystem::WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string target = ResolveLinks(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;

  // Only a folder that refuses a new file (or the rename) sends the write in
  // place; a full disk or a failing device fails the save instead.
  auto folderRefuses = [](int error) { return error == EACCES || error == EPERM || error == EBUSY; };
  bool inPlace = false;

  std::string tmpl = target + kTemporaryMark + "XXXXXX";
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    inPlace = exists && folderRefuses(errno);
  } else {
    const std::string tempPath = tmpl;
    // Keep the permissions of the file being replaced; a new one gets 0644.
    ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644);
    bool written = WriteAll(fd, bytes, 0) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) {
      ::unlink(tempPath.c_str());
      return false;
    }
    if (beforeRename) beforeRename(tempPath);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
      const int error = errno;
      ::unlink(tempPath.c_str());
      if (!(exists && folderRefuses(error))) return false;
      inPlace = true;
    } else {
      // The rename itself must reach the disk too.
      const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
      return true;
    }
  }
  if (!inPlace) return false;

  // In place: the new text over the old, on the disk, and only then the
  // length cut, so the file is never shorter than either version.
  const int file = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return false;
  struct stat st {};
  bool ok = ::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(file, bytes, 0) && ::fsync(file) == 0;
  if (ok && beforeTruncate) beforeTruncate(target);
  ok = ok && ::ftruncate(file, static_cast<off_t>(bytes.size())) == 0 && ::fsync(file) == 0;
  ok = ::close(file) == 0 && ok;
  return ok;
}

void PosixFileSystem::RemoveLeftovers(const std::string& path) {
  const std::string target = ResolveLinks(path);
  const std::string folder = DirectoryOf(target);
  const auto slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (dirent* entry = ::readdir(dir))
    if (IsLeftoverName(entry->d_name, base)) leftovers.push_back(folder + "/" + entry->d_name);
  ::closedir(dir);
  for (const auto& leftover : leftovers) {
    struct stat st {};
    if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(leftover.c_str());
  }
}

}  // namespace platform
