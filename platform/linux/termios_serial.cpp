#include "platform/linux/termios_serial.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace platform {

namespace detail {
bool SetCustomBaud(int fd, unsigned baud);
unsigned GetCustomBaud(int fd);
}  // namespace detail

using namespace serial_api;

std::string ResolvePortName(const std::string& name, const std::string& startupFolder) {
  if (!name.empty() && name[0] == '/') return name;
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() != 4 || lower.compare(0, 3, "com") != 0 || lower[3] < '1' || lower[3] > '4') return {};
  const int n = lower[3] - '0';
  std::string mapped = startupFolder + "/ports/com" + std::to_string(n);
  struct stat st {};
  if (lstat(mapped.c_str(), &st) == 0) return mapped;
  return "/dev/ttyS" + std::to_string(n - 1);
}

namespace {

// The exclusive flag outlives our descriptor on a pseudo-terminal whose other
// side stays open: clear it, or nobody but root could open the port again.
// The lock goes explicitly too: an event thread still inside poll() keeps the
// file alive after close(), and with it the lock, so an immediate reopen of
// the same port (the port scan does that) would find it taken.
void CloseDevice(int fd) {
  if (fd < 0) return;
  ::ioctl(fd, TIOCNXCL);
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

struct SpeedEntry {
  std::uint32_t bps;
  speed_t code;
};
constexpr SpeedEntry kSpeeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                                  {150, B150},       {200, B200},       {300, B300},       {600, B600},
                                  {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                                  {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                                  {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

bool SpeedCode(std::uint32_t bps, speed_t& code) {
  for (auto& e : kSpeeds)
    if (e.bps == bps) {
      code = e.code;
      return true;
    }
  return false;
}

std::uint32_t SpeedBps(speed_t code) {
  for (auto& e : kSpeeds)
    if (e.code == code) return e.bps;
  return 0;
}

std::string ReadSmall(const std::string& path, std::size_t limit = 64 * 1024) {
  std::string text;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  while (text.size() < limit) {
    const ssize_t r = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    text.append(buffer, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return text;
}

bool ParseDeviceNumbers(const std::string& text, dev_t& device) {
  unsigned major = 0, minor = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%u:%u%c", &major, &minor, &extra) < 2) return false;
  device = makedev(major, minor);
  return true;
}

// The console is the kernel's and the login prompt's: /dev/tty and
// /dev/console themselves, every device the kernel writes its messages to,
// and the virtual terminals when the console is the current one (tty0).
bool IsSystemConsole(dev_t device, const SerialSystemFiles& files) {
  if (device == makedev(5, 0) || device == makedev(5, 1)) return true;
  std::istringstream consoles(ReadSmall(files.proc + "/consoles"));
  for (std::string line; std::getline(consoles, line);) {
    const auto last = line.find_last_of(" \t");
    dev_t listed = 0;
    if (last != std::string::npos && ParseDeviceNumbers(line.substr(last + 1), listed) && listed == device)
      return true;
  }
  std::istringstream active(ReadSmall(files.sys + "/class/tty/console/active"));
  for (std::string name; active >> name;) {
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) continue;
    if (name == "tty0" && major(device) == 4 && minor(device) < 64) return true;
    dev_t listed = 0;
    if (ParseDeviceNumbers(ReadSmall(files.sys + "/class/tty/" + name + "/dev", 64), listed) && listed == device)
      return true;
  }
  return false;
}

// A character device that the system lists under another class than tty
// (a disk, /dev/null, a watchdog) is no serial line and is never opened.
bool IsOtherThanTty(dev_t device, const SerialSystemFiles& files) {
  char link[64];
  std::snprintf(link, sizeof link, "/dev/char/%u:%u/subsystem", major(device), minor(device));
  char target[4096];
  const ssize_t n = ::readlink((files.sys + link).c_str(), target, sizeof target - 1);
  if (n <= 0) return false;  // not listed (a pseudo-terminal): the open tells
  target[n] = '\0';
  const char* base = std::strrchr(target, '/');
  return std::strcmp(base ? base + 1 : target, "tty") != 0;
}

// The index of the pseudo-terminal whose master a descriptor holds, or -1.
long PtyMasterIndex(const std::string& fdinfo) {
  const std::string text = ReadSmall(fdinfo, 4096);
  const auto at = text.find("tty-index:");
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + 10, nullptr, 10);
}

bool IsPtySlave(dev_t device) { return major(device) >= 136 && major(device) <= 143; }
long PtyIndex(dev_t device) { return static_cast<long>((major(device) - 136) * 256 + minor(device)); }

// Another program holding the port open, the way fuser finds one: the
// descriptors of every process the user may look at. The program holding a
// pseudo-terminal's master is its far end (a simulator), not a rival.
// This runs at every open of a present port, once per pass of the port scan
// while nothing answers, and looks at every descriptor on the machine: each
// is looked up inside its process's open fd folder rather than by its whole
// path, and a process's fdinfo only for a pseudo-terminal's master.
std::string OtherHolder(dev_t device, int ownFd, const SerialSystemFiles& files) {
  const int procFd = ::open(files.proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (procFd < 0) return {};
  DIR* proc = ::fdopendir(procFd);
  if (!proc) {
    ::close(procFd);
    return {};
  }
  const long self = static_cast<long>(::getpid());
  std::string holder;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0') continue;
    const int fdsFd = ::openat(procFd, (std::string(entry->d_name) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdsFd < 0) continue;  // not ours to see
    DIR* fds = ::fdopendir(fdsFd);
    if (!fds) {
      ::close(fdsFd);
      continue;
    }
    bool holds = false, farEnd = false;
    while (dirent* fdEntry = ::readdir(fds)) {
      const long fd = std::strtol(fdEntry->d_name, &end, 10);
      if (end == fdEntry->d_name || *end != '\0') continue;
      if (pid == self && fd == ownFd) continue;
      struct stat st {};
      if (::fstatat(fdsFd, fdEntry->d_name, &st, 0) != 0 || !S_ISCHR(st.st_mode)) continue;
      if (st.st_rdev == device) holds = true;
      else if (IsPtySlave(device) && major(st.st_rdev) == 5 && minor(st.st_rdev) == 2 &&
               PtyMasterIndex(files.proc + "/" + entry->d_name + "/fdinfo/" + fdEntry->d_name) == PtyIndex(device))
        farEnd = true;
    }
    ::closedir(fds);
    if (holds && !farEnd) {
      std::string comm = ReadSmall(files.proc + "/" + entry->d_name + "/comm", 256);
      while (!comm.empty() && (comm.back() == '\n' || comm.back() == ' ')) comm.pop_back();
      holder = (comm.empty() ? std::string("another program") : comm) + " (process " + entry->d_name + ")";
      break;
    }
  }
  ::closedir(proc);
  return holder;
}

}  // namespace

// Remembers which ports the search above last found held by nobody else, and
// notices, through inotify, whenever anybody opens one of them afterwards.
// While nothing answers, the port scan opens a present port once a pass, and
// the search costs milliseconds on a busy machine; it is made again when the
// port was opened by anyone but this driver since, when its file is a new one
// (a new pseudo-terminal), and at least once a minute. inotify folds an open
// into ours when it comes between the last look before our open and the open
// itself, and it cannot see an open through another device file for the same
// device; the minute bounds both.
class HolderWatch {
 public:
  HolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~HolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  HolderWatch(const HolderWatch&) = delete;
  HolderWatch& operator=(const HolderWatch&) = delete;

  // Just before our own open of a device: every open seen until now is
  // someone else's.
  void BeforeOpen() {
    if (fd_ >= 0) Drain();
  }
  // Right after it, on fd: the watch of that file, -1 without one.
  int Watch(int fd) {
    if (fd_ < 0) return -1;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const int wd = ::inotify_add_watch(fd_, self, IN_OPEN);
    if (wd < 0) return -1;
    // A watch that was there already has seen our open, which is no news.
    if (auto [it, added] = ports_.try_emplace(wd); !added) it->second.ownOpens = 1;
    Drain();
    // The event of our own open is queued before open() returns: a watch that
    // has not shown it sees nothing, and is never trusted.
    if (auto it = ports_.find(wd); it != ports_.end() && it->second.ownOpens != 0) it->second.blind = true;
    return wd;
  }
  bool StillNobodyElse(int wd) {
    auto it = ports_.find(wd);
    if (it == ports_.end()) return false;
    const Port& port = it->second;
    return port.searched && !port.blind && !port.openedByOthers &&
           std::chrono::steady_clock::now() - port.searchedAt < std::chrono::minutes(1);
  }
  // Before a search: what was seen so far is accounted for by it.
  void Searching(int wd) {
    Drain();
    auto it = ports_.find(wd);
    if (it == ports_.end() || it->second.blind) return;
    it->second.openedByOthers = false;
    it->second.searchedAt = std::chrono::steady_clock::now();
  }
  // After it: nobody else found, and nobody else opened it meanwhile.
  void Searched(int wd, bool nobodyElse) {
    Drain();
    auto it = ports_.find(wd);
    if (it == ports_.end() || it->second.blind) return;
    it->second.searched = nobodyElse && !it->second.openedByOthers;
  }

 private:
  struct Port {
    bool searched = false;
    bool openedByOthers = false;
    bool blind = false;
    int ownOpens = 0;  // 1 while the event of our open has not been read
    std::chrono::steady_clock::time_point searchedAt;
  };

  void Drain() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          for (auto& [wd, port] : ports_) port.openedByOthers = true;
          continue;
        }
        auto it = ports_.find(event->wd);
        if (it == ports_.end()) continue;
        if (event->mask & IN_IGNORED) {
          ports_.erase(it);  // the file is gone: a new one is searched anew
          continue;
        }
        if (!(event->mask & IN_OPEN)) continue;
        if (it->second.ownOpens > 0)
          --it->second.ownOpens;
        else
          it->second.openedByOthers = true;
      }
    }
  }

  int fd_;
  std::map<int, Port> ports_;
};

namespace {

std::string GroupHint(const struct stat& st) {
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return {};
  group entry {};
  group* found = nullptr;
  char buffer[4096];
  if (::getgrgid_r(st.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return {};
  return std::string("; join the group ") + found->gr_name + " (sudo usermod -aG " + found->gr_name +
         " $USER) and log in again";
}

// Opens a device for the port: exclusive against other programs (TIOCEXCL)
// and against ourselves and root (flock), non-blocking, raw. A port that is
// no serial line, the console, or held by another program is left exactly as
// it was; why goes to refusal when given. With holders given, a search for
// other programs holding it is skipped while the last one still holds.
int OpenDevice(const std::string& path, int& error, const SerialSystemFiles& files, std::string* refusal,
               HolderWatch* holders = nullptr) {
  auto refuse = [&](int code, const std::string& why) {
    error = code;
    if (refusal) *refusal = why;
    return -1;
  };
  if (path.empty()) return refuse(ENOENT, "");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    return refuse(e, e == EACCES ? "permission denied on the way to " + path : "");
  }
  if (!S_ISCHR(st.st_mode) || IsOtherThanTty(st.st_rdev, files)) return refuse(ENOTTY, path + " is not a serial device");
  if (IsSystemConsole(st.st_rdev, files)) return refuse(EBUSY, path + " is the system console");
  if (holders) holders->BeforeOpen();
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    return refuse(e, e == EACCES || e == EPERM ? "permission denied on " + path + GroupHint(st) : "");
  }
  if (!::isatty(fd)) {
    ::close(fd);
    return refuse(ENOTTY, path + " is not a serial device");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return refuse(e == EWOULDBLOCK ? EBUSY : e, path + " is in use by another program");
  }
  // Someone else's exclusive hold (root gets through it) stays theirs.
  int exclusive = 0;
  if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return refuse(EBUSY, path + " is in use by another program");
  }
  ::ioctl(fd, TIOCEXCL);
  // Exclusive from here on; whoever opened it before us is still there.
  const int watch = holders ? holders->Watch(fd) : -1;
  if (!holders || !holders->StillNobodyElse(watch)) {
    if (holders) holders->Searching(watch);
    const std::string holder = OtherHolder(st.st_rdev, fd, files);
    if (holders) holders->Searched(watch, holder.empty());
    if (!holder.empty()) {
      CloseDevice(fd);
      return refuse(EBUSY, path + " is in use by " + holder);
    }
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // With VMIN 1 an empty non-blocking read answers EAGAIN, so 0 means end of file.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
  }
  return fd;
}

class TermiosPort : public SerialPort {
 public:
  TermiosPort(int fd, std::string name, std::string startupFolder, SerialSystemFiles files)
      : fd_(fd), name_(std::move(name)), startupFolder_(std::move(startupFolder)), files_(std::move(files)) {
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    ReadStateFromLine();
    TakeLineBaselines();
  }

  ~TermiosPort() override {
    CloseDevice(fd_);
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
  }

  bool IsCharacterDevice() override {
    std::lock_guard lock(mutex_);
    return fd_ >= 0 && ::isatty(fd_);
  }

  int SetupQueues(std::uint32_t inputSize, std::uint32_t outputSize) override {
    std::lock_guard lock(mutex_);
    if (inputSize == 0 || outputSize == 0) return EINVAL;
    inputCapacity_ = inputSize;
    return 0;
  }

  int GetState(SerialLineSettings& settings) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return EBADF;
    ReadStateFromLine();
    settings = shadow_;
    return 0;
  }

  int SetState(const SerialLineSettings& s) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return EBADF;
    int error = ApplyState(fd_, s);
    if (error == 0) shadow_ = s;
    return error;
  }

  int SetTimeouts(const SerialTimeouts& timeouts) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return EBADF;
    timeouts_ = timeouts;
    return 0;
  }

  int SetWatchMask(std::uint32_t mask) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return EBADF;
    watch_ = mask & EV_ALL;
    pending_ &= watch_;
    TakeLineBaselines();
    Wake();
    return 0;
  }

  SerialWait WaitEvent(std::uint32_t& mask) override {
    for (;;) {
      std::unique_lock lock(mutex_);
      if (closed_ || cancelled_) return SerialWait::Cancelled;
      if (fd_ < 0) return SerialWait::Gone;
      if (std::uint32_t ev = pending_ & watch_) {
        pending_ &= ~ev;
        mask = ev;
        return SerialWait::Event;
      }
      // Input is taken only while the queue has room: a full queue holds the
      // line back instead of dropping bytes or growing.
      const bool room = input_.size() < inputCapacity_;
      const bool lineChecks = (watch_ & (EV_CTS | EV_DSR | EV_RLSD | EV_RING) && modemLines_) ||
                              (watch_ & (EV_BREAK | EV_ERR) && lineCounters_) || (watch_ & EV_TXEMPTY && txPending_);
      pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd_, static_cast<short>(room ? POLLIN : 0), 0}};
      lock.unlock();
      int n = ::poll(fds, 2, lineChecks ? 50 : -1);
      int pollError = errno;
      lock.lock();
      DrainWake();
      if (closed_ || cancelled_) return SerialWait::Cancelled;
      if (fd_ < 0) return SerialWait::Gone;
      if (n < 0) {
        if (pollError == EINTR) continue;
        MarkGone();
        return SerialWait::Gone;
      }
      if (fds[1].revents & POLLIN) {
        if (!TakeInput()) {
          MarkGone();
          return SerialWait::Gone;
        }
      } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        MarkGone();
        return SerialWait::Gone;
      }
      CheckLine();
    }
  }

  void CancelWait() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    Wake();
  }

  bool Pause(int ms) override {
    {
      std::lock_guard lock(mutex_);
      if (closed_ || cancelled_) return false;
    }
    pollfd fd{wake_[0], POLLIN, 0};
    ::poll(&fd, 1, ms);
    std::lock_guard lock(mutex_);
    DrainWake();
    return !(closed_ || cancelled_);
  }

  bool Reopen() override {
    std::lock_guard lock(mutex_);
    if (closed_ || cancelled_) return false;
    if (fd_ >= 0) return true;
    int error = 0;
    int fd = OpenDevice(ResolvePortName(name_, startupFolder_), error, files_, nullptr);
    if (fd < 0) return false;
    if (ApplyState(fd, shadow_) != 0) {
      CloseDevice(fd);
      return false;
    }
    fd_ = fd;
    TakeLineBaselines();
    return true;
  }

  int Read(void* buffer, std::uint32_t count, std::uint32_t& done) override {
    done = 0;
    auto* out = static_cast<char*>(buffer);
    using Clock = std::chrono::steady_clock;
    SerialTimeouts t;
    {
      std::lock_guard lock(mutex_);
      t = timeouts_;
    }
    const bool immediate = t.readInterval == 0xFFFFFFFFu && t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
    const std::uint64_t totalMs = static_cast<std::uint64_t>(t.readTotalMultiplier) * count + t.readTotalConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    for (;;) {
      std::unique_lock lock(mutex_);
      if (fd_ < 0) return closed_ ? EBADF : EIO;
      const bool wasFull = input_.size() >= inputCapacity_;
      std::size_t take = std::min<std::size_t>(count - done, input_.size());
      std::copy_n(input_.begin(), take, out + done);
      input_.erase(0, take);
      done += static_cast<std::uint32_t>(take);
      if (wasFull && take > 0) Wake();
      if (done < count) {
        ssize_t r = ::read(fd_, out + done, count - done);
        if (r > 0) {
          done += static_cast<std::uint32_t>(StripNulls(out + done, static_cast<std::size_t>(r)));
        } else if (r < 0 && errno != EAGAIN && errno != EINTR) {
          return errno;
        }
      }
      // Whatever has come is the answer: the component reads what it was told is queued.
      if (done > 0 || immediate || count == 0) return 0;
      const int fd = fd_;
      lock.unlock();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (totalMs != 0 && left <= 0) return 0;
      pollfd p{fd, POLLIN, 0};
      // Short slices: the event thread may take the bytes into the queue meanwhile.
      ::poll(&p, 1, static_cast<int>(totalMs == 0 ? 20 : std::min<long long>(left, 20)));
    }
  }

  int Write(const void* buffer, std::uint32_t count, std::uint32_t& done) override {
    done = 0;
    const auto* in = static_cast<const char*>(buffer);
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    const std::uint64_t totalMs =
        static_cast<std::uint64_t>(timeouts_.writeTotalMultiplier) * count + timeouts_.writeTotalConstant;
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    while (done < count) {
      if (fd_ < 0) return closed_ ? EBADF : EIO;
      ssize_t r = ::write(fd_, in + done, count - done);
      if (r > 0) {
        done += static_cast<std::uint32_t>(r);
        txPending_ = true;
        continue;
      }
      if (r < 0 && errno != EAGAIN && errno != EINTR) return errno;
      const int fd = fd_;
      lock.unlock();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (totalMs != 0 && left <= 0) {
        lock.lock();
        return ETIMEDOUT;
      }
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(totalMs == 0 ? 100 : std::min<long long>(left, 100)));
      lock.lock();
    }
    if (watch_ & EV_TXEMPTY) Wake();
    return 0;
  }

  int ClearError(std::uint32_t& errors, SerialStatus& status) override {
    std::lock_guard lock(mutex_);
    errors = 0;
    status = SerialStatus{};
    if (fd_ < 0) return closed_ ? EBADF : EIO;
    serial_icounter_struct now{};
    if (lineCounters_ && ::ioctl(fd_, TIOCGICOUNT, &now) == 0) {
      if (now.buf_overrun != cleared_.buf_overrun) errors |= CE_RXOVER;
      if (now.overrun != cleared_.overrun) errors |= CE_OVERRUN;
      if (now.parity != cleared_.parity) errors |= CE_RXPARITY;
      if (now.frame != cleared_.frame) errors |= CE_FRAME;
      if (now.brk != cleared_.brk) errors |= CE_BREAK;
      cleared_ = now;
    }
    int kernelIn = 0, out = 0;
    if (::ioctl(fd_, FIONREAD, &kernelIn) != 0) kernelIn = 0;
    if (::ioctl(fd_, TIOCOUTQ, &out) != 0) out = 0;
    status.cbInQue = static_cast<std::uint32_t>(input_.size() + static_cast<std::size_t>(std::max(kernelIn, 0)));
    status.cbOutQue = static_cast<std::uint32_t>(std::max(out, 0));
    int lines = 0;
    if (shadow_.fOutxCtsFlow && ::ioctl(fd_, TIOCMGET, &lines) == 0) status.fCtsHold = !(lines & TIOCM_CTS);
    if (shadow_.fOutxDsrFlow && ::ioctl(fd_, TIOCMGET, &lines) == 0) status.fDsrHold = !(lines & TIOCM_DSR);
    status.fXoffHold = xoffHold_;
    return 0;
  }

  int Purge(std::uint32_t flags) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return closed_ ? EBADF : EIO;
    int error = 0;
    if (flags & PURGE_RXCLEAR) {
      const bool wasFull = input_.size() >= inputCapacity_;
      input_.clear();
      if (wasFull) Wake();
      if (::tcflush(fd_, TCIFLUSH) != 0 && ::isatty(fd_)) error = errno;
    }
    if (flags & PURGE_TXCLEAR) {
      if (::tcflush(fd_, TCOFLUSH) != 0 && ::isatty(fd_)) error = errno;
    }
    return error;
  }

  int Escape(std::uint32_t function) override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return closed_ ? EBADF : EIO;
    int bits = 0;
    int r = 0;
    switch (function) {
      case SETXOFF:
        r = ::tcflow(fd_, TCOOFF);
        if (r == 0) xoffHold_ = true;
        break;
      case SETXON:
        r = ::tcflow(fd_, TCOON);
        if (r == 0) xoffHold_ = false;
        break;
      case SETRTS:
      case CLRRTS:
        bits = TIOCM_RTS;
        r = ::ioctl(fd_, function == SETRTS ? TIOCMBIS : TIOCMBIC, &bits);
        break;
      case SETDTR:
      case CLRDTR:
        bits = TIOCM_DTR;
        r = ::ioctl(fd_, function == SETDTR ? TIOCMBIS : TIOCMBIC, &bits);
        break;
      case SETBREAK:
        r = ::ioctl(fd_, TIOCSBRK);
        break;
      case CLRBREAK:
        r = ::ioctl(fd_, TIOCCBRK);
        break;
      default:
        return EINVAL;
    }
    return r == 0 ? 0 : errno;
  }

  int GetModemStatus(std::uint32_t& status) override {
    std::lock_guard lock(mutex_);
    status = 0;
    if (fd_ < 0) return closed_ ? EBADF : EIO;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return errno;
    status = ModemBits(lines);
    return 0;
  }

  void Close() override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    CloseDevice(fd_);
    fd_ = -1;
    Wake();
  }

 private:
  static std::uint32_t ModemBits(int lines) {
    std::uint32_t s = 0;
    if (lines & TIOCM_CTS) s |= MS_CTS_ON;
    if (lines & TIOCM_DSR) s |= MS_DSR_ON;
    if (lines & TIOCM_RI) s |= MS_RING_ON;
    if (lines & TIOCM_CD) s |= MS_RLSD_ON;
    return s;
  }

  void Wake() {
    if (wake_[1] >= 0) {
      char c = 1;
      [[maybe_unused]] auto r = ::write(wake_[1], &c, 1);
    }
  }

  void DrainWake() {
    char buf[64];
    while (wake_[0] >= 0 && ::read(wake_[0], buf, sizeof buf) > 0) {
    }
  }

  // The device is gone (unplugged, or the far end of a pseudo-terminal
  // closed): release it so that Reopen can take it again when it returns.
  void MarkGone() {
    CloseDevice(fd_);
    fd_ = -1;
  }

  std::size_t StripNulls(char* data, std::size_t size) {
    if (!shadow_.fNull) return size;
    return static_cast<std::size_t>(std::remove(data, data + size, '\0') - data);
  }

  // False when the device has gone.
  bool TakeInput() {
    char buf[4096];
    const std::size_t room = inputCapacity_ - std::min<std::size_t>(inputCapacity_, input_.size());
    ssize_t r = ::read(fd_, buf, std::min(room, sizeof buf));
    if (r < 0) return errno == EAGAIN || errno == EINTR;
    if (r == 0) return false;  // end of file: only a hung-up line answers that
    std::size_t n = StripNulls(buf, static_cast<std::size_t>(r));
    if (n == 0) return true;
    input_.append(buf, n);
    pending_ |= EV_RXCHAR;
    if (std::memchr(buf, shadow_.evtChar, n)) pending_ |= EV_RXFLAG;
    return true;
  }

  void TakeLineBaselines() {
    int lines = 0;
    modemLines_ = fd_ >= 0 && ::ioctl(fd_, TIOCMGET, &lines) == 0;
    lastModem_ = modemLines_ ? ModemBits(lines) : 0;
    serial_icounter_struct counters{};
    lineCounters_ = fd_ >= 0 && ::ioctl(fd_, TIOCGICOUNT, &counters) == 0;
    lastCounters_ = counters;
    if (!haveCleared_) {
      cleared_ = counters;
      haveCleared_ = true;
    }
  }

  // Events the line itself raises: modem lines, breaks and errors, an empty
  // output queue. Only the watched ones are looked at.
  void CheckLine() {
    if (watch_ & (EV_CTS | EV_DSR | EV_RLSD | EV_RING) && modemLines_) {
      int lines = 0;
      if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
        std::uint32_t now = ModemBits(lines), changed = now ^ lastModem_;
        if (changed & MS_CTS_ON) pending_ |= EV_CTS;
        if (changed & MS_DSR_ON) pending_ |= EV_DSR;
        if (changed & MS_RLSD_ON) pending_ |= EV_RLSD;
        if (changed & MS_RING_ON) pending_ |= EV_RING;
        lastModem_ = now;
      }
    }
    if (watch_ & (EV_BREAK | EV_ERR) && lineCounters_) {
      serial_icounter_struct now{};
      if (::ioctl(fd_, TIOCGICOUNT, &now) == 0) {
        if (now.brk != lastCounters_.brk) pending_ |= EV_BREAK;
        if (now.frame != lastCounters_.frame || now.overrun != lastCounters_.overrun ||
            now.parity != lastCounters_.parity || now.buf_overrun != lastCounters_.buf_overrun)
          pending_ |= EV_ERR;
        lastCounters_ = now;
      }
    }
    if (txPending_) {
      int out = 0;
      if (::ioctl(fd_, TIOCOUTQ, &out) == 0 && out == 0) {
        txPending_ = false;
        pending_ |= EV_TXEMPTY;
      }
    }
    pending_ &= watch_;
  }

  static int ApplyState(int fd, const SerialLineSettings& s) {
    if (!::isatty(fd)) return ENOTTY;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return errno;
    speed_t code = B0;
    const bool standard = SpeedCode(s.baudRate, code);
    if (standard) {
      cfsetispeed(&t, code);
      cfsetospeed(&t, code);
    }
    t.c_cflag &= ~CSIZE;
    switch (s.byteSize) {
      case 5:
        t.c_cflag |= CS5;
        break;
      case 6:
        t.c_cflag |= CS6;
        break;
      case 7:
        t.c_cflag |= CS7;
        break;
      case 8:
        t.c_cflag |= CS8;
        break;
      default:
        return EINVAL;
    }
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (s.parity) {
      case NOPARITY:
        break;
      case ODDPARITY:
        t.c_cflag |= PARENB | PARODD;
        break;
      case EVENPARITY:
        t.c_cflag |= PARENB;
        break;
      case MARKPARITY:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
      case SPACEPARITY:
        t.c_cflag |= PARENB | CMSPAR;
        break;
      default:
        return EINVAL;
    }
    if (s.stopBits > TWOSTOPBITS) return EINVAL;
    if (s.stopBits == ONESTOPBIT)
      t.c_cflag &= ~CSTOPB;
    else
      t.c_cflag |= CSTOPB;  // one and a half where five data bits make it so
    t.c_iflag =
        (t.c_iflag & ~(INPCK | IXON | IXOFF)) | (s.fParity ? INPCK : 0) | (s.fOutX ? IXON : 0) | (s.fInX ? IXOFF : 0);
    const bool rtsCts = s.fOutxCtsFlow || s.fRtsControl == RTS_CONTROL_HANDSHAKE;
    t.c_cflag = (t.c_cflag & ~CRTSCTS) | (rtsCts ? CRTSCTS : 0);
    t.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return errno;
    if (!standard && !detail::SetCustomBaud(fd, s.baudRate)) return errno ? errno : EINVAL;
    return 0;
  }

  // What the line holds now, over the fields termios has no place for.
  void ReadStateFromLine() {
    termios t{};
    if (fd_ < 0 || !::isatty(fd_) || ::tcgetattr(fd_, &t) != 0) return;
    speed_t code = cfgetospeed(&t);
    std::uint32_t bps = SpeedBps(code);
    if (bps == 0) bps = detail::GetCustomBaud(fd_);
    if (bps != 0) shadow_.baudRate = bps;
    switch (t.c_cflag & CSIZE) {
      case CS5:
        shadow_.byteSize = 5;
        break;
      case CS6:
        shadow_.byteSize = 6;
        break;
      case CS7:
        shadow_.byteSize = 7;
        break;
      default:
        shadow_.byteSize = 8;
        break;
    }
    if (!(t.c_cflag & PARENB))
      shadow_.parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
      shadow_.parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
      shadow_.parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    if (!(t.c_cflag & CSTOPB))
      shadow_.stopBits = ONESTOPBIT;
    else if (shadow_.stopBits == ONESTOPBIT)
      shadow_.stopBits = TWOSTOPBITS;
    shadow_.fParity = t.c_iflag & INPCK;
    shadow_.fOutX = t.c_iflag & IXON;
    shadow_.fInX = t.c_iflag & IXOFF;
    const bool rtsCts = t.c_cflag & CRTSCTS;
    shadow_.fOutxCtsFlow = rtsCts;
    if (rtsCts)
      shadow_.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else if (shadow_.fRtsControl == RTS_CONTROL_HANDSHAKE)
      shadow_.fRtsControl = RTS_CONTROL_ENABLE;
    shadow_.xonChar = static_cast<char>(t.c_cc[VSTART]);
    shadow_.xoffChar = static_cast<char>(t.c_cc[VSTOP]);
  }

  std::mutex mutex_;
  int fd_;
  int wake_[2] = {-1, -1};
  std::string name_, startupFolder_;
  SerialSystemFiles files_;
  bool closed_ = false, cancelled_ = false;
  std::string input_;
  std::size_t inputCapacity_ = 4096;
  std::uint32_t watch_ = 0, pending_ = 0;
  SerialLineSettings shadow_;
  SerialTimeouts timeouts_;
  bool txPending_ = false, xoffHold_ = false;
  bool modemLines_ = false, lineCounters_ = false, haveCleared_ = false;
  std::uint32_t lastModem_ = 0;
  serial_icounter_struct lastCounters_{}, cleared_{};
};

}  // namespace

TermiosSerialDriver::TermiosSerialDriver(std::string startupFolder, SerialSystemFiles files)
    : startupFolder_(std::move(startupFolder)), files_(std::move(files)), holders_(std::make_unique<HolderWatch>()) {}

TermiosSerialDriver::~TermiosSerialDriver() = default;

std::shared_ptr<SerialPort> TermiosSerialDriver::Open(const std::string& name, int& error) {
  error = 0;
  refusal_.clear();
  int fd = OpenDevice(ResolvePortName(name, startupFolder_), error, files_, &refusal_, holders_.get());
  if (fd < 0) return nullptr;
  return std::make_shared<TermiosPort>(fd, name, startupFolder_, files_);
}

}  // namespace platform
