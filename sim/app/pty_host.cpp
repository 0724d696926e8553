/*
 * Puts the simulated UPS on pseudo-terminals: Pty opens a raw master/slave pair, and OwnedSymlink
 * and HidTree create, and later remove, the filesystem entries a monitor finds them by. Host joins
 * these to the SerialLine and HidDevice models. OnReadable reads what a monitor wrote to a master
 * and feeds it to the matching model, then Flush writes back every answer due by the given time;
 * NextDueMs tells the caller when to flush next. Pulling the cable or taking out the serial port
 * destroys and recreates terminals, and each such change bumps a generation counter so callers
 * fetch Fds() again.
 */
#include "sim/app/pty_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "sim/console.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// Appends strerror(errno), so it must be called right after the failing system call, before
// anything else can change errno.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Creates the missing folders of `dir`, remembering each one made, outermost
// first.
void MakeDirs(const fs::path& dir, std::vector<std::string>& made) {
  fs::path sofar;
  for (const fs::path& part : dir) {
    sofar /= part;
    std::error_code ec;
    // Existing parts are skipped and not recorded, so only folders made here are removed later:
    // for "a/b/c" with "a" present, made gains "a/b" then "a/b/c".
    if (fs::exists(sofar, ec)) continue;
    if (!fs::create_directory(sofar, ec) && ec) throw std::runtime_error("cannot create " + sofar.string());
    made.push_back(sofar.string());
  }
}

}  // namespace

// CLOCK_MONOTONIC is unaffected by changes to the wall clock; all due times and ticks are in these
// milliseconds. Example: 5 s plus 250000000 ns gives 5250.
std::int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// --- Pty -------------------------------------------------------------------

Pty::Pty() {
  // O_NOCTTY keeps the terminal from becoming the process's controlling terminal.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("unlockpt");
  char name[128];
  // The slave's name, under /dev/pts/, is what OwnedSymlink later accepts as a replaceable link
  // target.
  if (ptsname_r(master_, name, sizeof name) != 0) Fail("ptsname");
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) Fail("open " + slavePath_);
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) Fail("tcgetattr");
  // Raw mode: no echo, no line editing and no character translation, so the protocol bytes pass
  // unchanged.
  cfmakeraw(&tio);
  cfsetispeed(&tio, B2400);
  cfsetospeed(&tio, B2400);
  tio.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(slave_, TCSANOW, &tio) != 0) Fail("tcsetattr");
  // The master is non-blocking so OnReadable's read loop stops at EAGAIN and Write drops bytes
  // instead of waiting.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// --- OwnedSymlink ----------------------------------------------------------

OwnedSymlink::OwnedSymlink(std::string path, std::string target) : path_(std::move(path)), target_(std::move(target)) {
  std::error_code ec;
  // symlink_status examines the link itself, not its target, so a dangling link still counts as
  // existing.
  const fs::file_status st = fs::symlink_status(path_, ec);
  if (fs::exists(st) && !fs::is_symlink(st))
    throw std::runtime_error(path_ + " exists and is not a symbolic link; not replacing it");
  if (fs::is_symlink(st)) {
    // A link left by an earlier simulator may go; one to a real port (a
    // USB-serial adapter mapped by the user) stays, also while the adapter is
    // unplugged and the link dangles.
    const std::string old = fs::read_symlink(path_, ec).string();
    // rfind(prefix, 0) is a prefix test: "/dev/pts/3" may be replaced, while "/dev/ttyUSB0" is
    // refused even while it dangles.
    if (old.rfind("/dev/pts/", 0) != 0) throw std::runtime_error(path_ + " points to " + old + "; not replacing it");
  }
  const fs::path parent = fs::path(path_).parent_path();
  // The error is ignored; if the folder is still missing, symlink below fails and throws.
  if (!parent.empty()) fs::create_directories(parent, ec);
  fs::remove(path_, ec);
  if (symlink(target_.c_str(), path_.c_str()) != 0) Fail("symlink " + path_);
}

OwnedSymlink::~OwnedSymlink() {
  std::error_code ec;
  // Removed only while it still points at target_, so a link that someone repointed stays.
  if (fs::is_symlink(fs::symlink_status(path_, ec)) && fs::read_symlink(path_, ec) == target_) fs::remove(path_, ec);
}

// --- HidTree ---------------------------------------------------------------

HidTree::HidTree(std::string root, std::string devicePath)
    : root_(std::move(root)), devicePath_(std::move(devicePath)) {
  std::error_code ec;
  // Refuses when the node exists, even as a dangling link, or the sysfs folder exists, so it never
  // takes over or removes what another process made.
  if (fs::exists(fs::symlink_status(DeviceNode(), ec)) || fs::exists(root_ + "/sys/class/hidraw/hidraw0", ec))
    throw std::runtime_error(root_ + " already holds a hidraw0");
  MakeDirs(root_ + "/sys/class/hidraw", madeDirs_);
  MakeDirs(root_ + "/dev", madeDirs_);
  Make();
}

HidTree::~HidTree() {
  Unmake();
  std::error_code ec;
  // fs::remove leaves a non-empty folder in place; reverse order goes innermost first, so each
  // parent is already empty by the time it is reached.
  for (auto it = madeDirs_.rbegin(); it != madeDirs_.rend(); ++it) fs::remove(*it, ec);  // only if empty
}

void HidTree::SetPresent(bool present, const std::string& devicePath) {
  // In the state already, nothing happens and devicePath is ignored.
  if (present == present_) return;
  devicePath_ = devicePath;
  present ? Make() : Unmake();
}

void HidTree::Make() {
  const std::string dir = root_ + "/sys/class/hidraw/hidraw0/device";
  // Without an error_code, failure throws std::filesystem::error, which is a std::runtime_error.
  fs::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so uevent is complete before the
  // node below appears.
  std::ofstream(dir + "/uevent") << "DRIVER=hid-generic\n"
                                 << "HID_ID=0003:00000F03:00000001\n"
                                 << "HID_NAME=Mainsguard UPS Simulator\n"
                                 << "HID_PHYS=usb-upssim-1/input0\n";
  // The node comes last: a monitor that finds it also finds uevent.
  if (symlink(devicePath_.c_str(), DeviceNode().c_str()) != 0) Fail("symlink " + DeviceNode());
  present_ = true;
}

void HidTree::Unmake() {
  if (!present_) return;
  std::error_code ec;
  fs::remove(DeviceNode(), ec);
  fs::remove_all(root_ + "/sys/class/hidraw/hidraw0", ec);
  present_ = false;
}

// --- Host ------------------------------------------------------------------

Host::Host(Ups& ups, HostOptions options) : ups_(ups), options_(std::move(options)) {
  if (options_.serial) {
    serialPty_ = std::make_unique<Pty>();
    serial_ = std::make_unique<SerialLine>(ups_);
    if (!options_.linkPath.empty()) link_ = std::make_unique<OwnedSymlink>(options_.linkPath, serialPty_->slavePath());
  }
  if (!options_.hidTree.empty()) {
    hidPty_ = std::make_unique<Pty>();
    hid_ = std::make_unique<HidDevice>(ups_);
    hidTree_ = std::make_unique<HidTree>(options_.hidTree, hidPty_->slavePath());
  }
  // Members already made are destroyed as the constructor throws, removing their terminals, link
  // and tree.
  if (!serialPty_ && !hidPty_) throw std::runtime_error("nothing to serve: no serial port and no HID tree");
}

Host::~Host() = default;

// Keyed on serial_, which lasts as long as the serial option, so a serial host whose port is taken
// out gives an empty path rather than the HID node.
std::string Host::PortPath() const { return serial_ ? SerialPath() : HidPath(); }

std::vector<int> Host::Fds() const {
  std::vector<int> fds;
  if (serialPty_) fds.push_back(serialPty_->master());
  if (hidPty_) fds.push_back(hidPty_->master());
  return fds;
}

void Host::OnReadable(int fd, std::int64_t nowMs) {
  const bool serial = serialPty_ && fd == serialPty_->master();
  if (!serial && !(hidPty_ && fd == hidPty_->master())) return;  // a terminal hung up meanwhile
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: all read; EIO: no slave open (cannot happen while we hold one)
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (serial) {
      if (options_.verbose) Log("serial <- " + Printable(bytes));
      serial_->HostWrote(bytes, nowMs);
    } else {
      hidInput_.append(bytes);
      // Reports are cut into fixed-size chunks and any remainder waits for more bytes: at 9 bytes
      // a report, 20 bytes make two reports and leave 2.
      while (hidInput_.size() >= HidDevice::kOutputReportSize) {
        const std::string report = hidInput_.substr(0, HidDevice::kOutputReportSize);
        hidInput_.erase(0, HidDevice::kOutputReportSize);
        if (options_.verbose) Log("hid <- " + Printable(report));
        hid_->HostWroteReport(report, nowMs);
      }
    }
  }
  // Flushing here sends an answer that is due at once, as with a zero delay, without waiting for
  // the next tick.
  Flush(nowMs);
}

void Host::Flush(std::int64_t nowMs) {
  if (serial_) {
    std::string due = serial_->TakeDue(nowMs);
    // Answers are still taken from the line while the port is out and then dropped, so none pile
    // up and arrive once the port returns.
    if (!serialPty_) due.clear();  // the adapter is out: nothing reaches anyone
    if (!due.empty()) {
      if (options_.verbose) Log("serial -> " + Printable(due));
      Write(serialPty_->master(), due);
    }
  }
  if (hid_ && hidPty_) {
    while (std::optional<std::string> report = hid_->TakeDueReport(nowMs)) {
      // Trailing NULs are trimmed for the log; for an all-zero report, find_last_not_of gives
      // npos, npos + 1 wraps to 0, and an empty string is logged.
      if (options_.verbose) Log("hid -> " + Printable(report->substr(0, report->find_last_not_of('\0') + 1)));
      Write(hidPty_->master(), *report);
    }
  }
}

void Host::Write(int fd, const std::string& bytes) {
  // Non-blocking: if the host does not read and the terminal's queue is
  // full, the rest is lost, as on a real line.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // Interrupted writes are retried; zero, EAGAIN or any other error ends the write.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

std::optional<std::int64_t> Host::NextDueMs() const {
  std::optional<std::int64_t> next;
  // The earlier of the two due times; nullopt when neither model has anything due.
  for (const auto due : {serial_ ? serial_->NextDueMs() : std::nullopt, hid_ ? hid_->NextDueMs() : std::nullopt})
    if (due && (!next || *due < *next)) next = due;
  return next;
}

void Host::SetCablePlugged(bool plugged) {
  if (plugged == plugged_) return;
  plugged_ = plugged;
  if (serial_) serial_->SetCablePlugged(plugged);
  if (!hid_) return;
  hid_->SetCablePlugged(plugged);
  // Bytes of a partial report from the old terminal are dropped so they cannot prefix the first
  // report on the new one.
  hidInput_.clear();
  if (plugged) {
    // The new terminal is made first so the recreated node points at its slave.
    hidPty_ = std::make_unique<Pty>();
    hidTree_->SetPresent(true, hidPty_->slavePath());
  } else {
    hidTree_->SetPresent(false, "");
    hidPty_.reset();
  }
  // Only the HID path changes descriptors here, so a serial-only host keeps its generation.
  ++generation_;
}

bool Host::SetSerialPortPresent(bool present) {
  if (!serial_) return false;
  // Already in that state: nothing changes and the generation stays the same.
  if (present == (serialPty_ != nullptr)) return true;
  if (present) {
    serialPty_ = std::make_unique<Pty>();
    if (!options_.linkPath.empty()) link_ = std::make_unique<OwnedSymlink>(options_.linkPath, serialPty_->slavePath());
  } else {
    link_.reset();
    serialPty_.reset();  // both ends closed: the host's reads now fail
  }
  ++generation_;
  return true;
}

void Host::Log(const std::string& text) {
  if (log) log(text);
}

}  // namespace sim
