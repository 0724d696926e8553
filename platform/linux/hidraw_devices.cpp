#include "platform/linux/hidraw_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

// How long a write may wait for the device to take a report; a device that
// takes none by then counts as failed rather than freezing the window.
constexpr int kWriteWaitMs = 1000;

// The attribute files of a device are a few hundred bytes; anything longer
// is not one of them, and is not read on.
constexpr std::size_t kLongestAttributeFile = 16 * 1024;

// One to eight hex digits. A longer id is not the device's id cut short: a
// device reporting it is not the one looked for.
bool ParseHex(const std::string& text, std::uint32_t& value) {
  const std::size_t n = text.size() - (!text.empty() && text.back() == '\n' ? 1 : 0);
  if (n == 0 || n > 8) return false;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    v = v << 4 | static_cast<std::uint32_t>(digit);
  }
  value = v;
  return true;
}

// Reads an attribute file of the device tree. Only a regular file is opened,
// never blocking: a FIFO or a device node put in its place (a fake or odd
// tree) would otherwise hold the start-up, or never end.
bool ReadAttributeFile(const fs::path& path, std::string& text) {
  text.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // Whatever was opened is looked at again: the entry may have changed since.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buffer[4096];
  while (text.size() < kLongestAttributeFile) {
    const ssize_t r = ::read(fd, buffer, std::min(sizeof buffer, kLongestAttributeFile - text.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    text.append(buffer, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return true;
}

std::vector<std::string> AttributeLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::string text;
  if (!ReadAttributeFile(path, text)) return lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The USB device's release number, from the first bcdDevice above the HID device.
bool FindBcdDevice(const fs::path& device, const fs::path& sysRoot, std::uint32_t& version) {
  std::error_code ec;
  fs::path p = fs::canonical(device, ec);
  if (ec) return false;
  fs::path stop = fs::canonical(sysRoot, ec);
  for (int up = 0; up < 4 && !p.empty() && p != stop && p != p.root_path(); ++up, p = p.parent_path()) {
    const auto lines = AttributeLines(p / "bcdDevice");
    if (!lines.empty() && ParseHex(lines.front(), version)) return true;
  }
  return false;
}

class HidrawHandle : public HidHandle {
 public:
  explicit HidrawHandle(int fd) : fd_(fd) {}
  ~HidrawHandle() override { ::close(fd_); }

  int Write(const std::uint8_t* report, std::size_t size) override {
    std::size_t done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
    while (done < size) {
      ssize_t r = ::write(fd_, report + done, size - done);
      if (r > 0) {
        done += static_cast<std::size_t>(r);
        continue;
      }
      if (r < 0 && errno != EAGAIN && errno != EINTR) return errno;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ETIMEDOUT;
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return 0;
  }

  HidReadResult Read(std::uint8_t* buffer, std::size_t size, int timeoutMs, std::size_t& got) override {
    got = 0;
    pollfd p{fd_, POLLIN, 0};
    int n;
    do {
      n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return HidReadResult::Timeout;
    if (n < 0 || !(p.revents & POLLIN)) return HidReadResult::Failed;
    ssize_t r = ::read(fd_, buffer, size);
    if (r <= 0) return HidReadResult::Failed;
    got = static_cast<std::size_t>(r);
    return HidReadResult::Completed;
  }

  // Reads wait in poll, never inside the device: there is nothing to drop.
  void Cancel() override {}

 private:
  int fd_;
};

}  // namespace

HidrawDevices::HidrawDevices(std::string sysRoot, std::string devRoot)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)) {}

void HidrawDevices::SetRoot(const std::string& root) { SetRoots(root + "/sys", root + "/dev"); }

void HidrawDevices::SetRoots(std::string sysRoot, std::string devRoot) {
  sysRoot_ = std::move(sysRoot);
  devRoot_ = std::move(devRoot);
}

bool HidrawDevices::Available() {
  std::error_code ec;
  return fs::is_directory(fs::path(sysRoot_) / "class" / "hidraw", ec);
}

std::vector<HidDeviceInfo> HidrawDevices::Enumerate() {
  std::vector<std::pair<int, std::string>> names;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(sysRoot_) / "class" / "hidraw", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind("hidraw", 0) != 0) continue;
    char* endp = nullptr;
    long n = std::strtol(name.c_str() + 6, &endp, 10);
    if (endp == name.c_str() + 6 || *endp != '\0') continue;
    names.emplace_back(static_cast<int>(n), name);
  }
  std::sort(names.begin(), names.end());

  std::vector<HidDeviceInfo> devices;
  for (auto& [n, name] : names) {
    HidDeviceInfo info;
    info.path = devRoot_ + "/" + name;
    fs::path device = fs::path(sysRoot_) / "class" / "hidraw" / name / "device";
    bool haveVersion = false;
    for (const std::string& line : AttributeLines(device / "uevent")) {
      if (line.rfind("HID_ID=", 0) == 0) {
        std::stringstream ids(line.substr(7));
        std::string bus, vendor, product;
        if (std::getline(ids, bus, ':') && std::getline(ids, vendor, ':') && std::getline(ids, product) &&
            ParseHex(vendor, info.vendorId) && ParseHex(product, info.productId))
          info.attributesRead = true;
      } else if (line.rfind("HID_NAME=", 0) == 0) {
        info.name = line.substr(9);
      } else if (line.rfind("HID_VERSION=", 0) == 0) {
        haveVersion = ParseHex(line.substr(12), info.version);
      }
    }
    if (!haveVersion && !FindBcdDevice(device, sysRoot_, info.version)) info.version = 0;
    devices.push_back(std::move(info));
  }
  return devices;
}

std::unique_ptr<HidHandle> HidrawDevices::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<HidrawHandle>(fd);
}

}  // namespace platform
