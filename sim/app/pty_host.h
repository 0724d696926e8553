#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/hid_device.h"
#include "sim/serial_line.h"
#include "sim/ups.h"

namespace sim {

std::int64_t MonotonicMs();

// A pseudo-terminal in raw mode. The simulator keeps the slave open itself,
// so a host that closes its end does not hang up the master.
class Pty {
 public:
  Pty();  // throws std::runtime_error
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// A symbolic link that is removed again when it goes away, unless someone
// pointed it elsewhere meanwhile.
class OwnedSymlink {
 public:
  // Replaces a stale link (to a pseudo-terminal or to nothing); refuses
  // anything else at `path`.
  OwnedSymlink(std::string path, std::string target);  // throws std::runtime_error
  ~OwnedSymlink();
  OwnedSymlink(const OwnedSymlink&) = delete;
  OwnedSymlink& operator=(const OwnedSymlink&) = delete;

 private:
  std::string path_, target_;
};

// A hidraw device as the monitor looks for it:
//   ROOT/sys/class/hidraw/hidraw0/device/uevent   HID_ID and HID_NAME lines
//   ROOT/dev/hidraw0 -> the pseudo-terminal the reports travel on
// Pulling the cable takes both away; plugging it in again may lead the node to
// another terminal. Everything it made is removed at the end.
class HidTree {
 public:
  HidTree(std::string root, std::string devicePath);  // throws std::runtime_error
  ~HidTree();
  HidTree(const HidTree&) = delete;
  HidTree& operator=(const HidTree&) = delete;
  void SetPresent(bool present, const std::string& devicePath);
  std::string DeviceNode() const { return root_ + "/dev/hidraw0"; }

 private:
  void Make();
  void Unmake();
  std::string root_, devicePath_;
  std::vector<std::string> madeDirs_;
  bool present_ = false;
};

struct HostOptions {
  bool serial = true;
  std::string linkPath;  // a symbolic link to the serial slave, made and removed by the host
  std::string hidTree;   // root of a fake hidraw tree; empty for none
  bool verbose = false;  // log every request and answer
};

// Serves the UPS in real time on pseudo-terminals: the serial protocol on
// one, HID reports (9 bytes in, 64 out) on another.
class Host {
 public:
  Host(Ups& ups, HostOptions options);  // opens everything; throws std::runtime_error
  ~Host();

  std::vector<int> Fds() const;
  void OnReadable(int fd, std::int64_t nowMs);
  void Flush(std::int64_t nowMs);
  std::optional<std::int64_t> NextDueMs() const;

  // Unplugging the HID device hangs up its terminal, as a vanished device
  // fails the host's reads and writes; plugged in again it comes back on a
  // new one. The serial line just goes quiet.
  void SetCablePlugged(bool plugged);
  bool CablePlugged() const { return plugged_; }
  // A USB-serial adapter taken out: its terminal hangs up under the host and
  // the link path goes; put back, it comes on a new terminal and the link
  // path returns. False when the simulator serves no serial port.
  bool SetSerialPortPresent(bool present);
  // Changes whenever Fds() does.
  int Generation() const { return generation_; }

  // The path a host opens: the serial slave, else the HID device node.
  std::string PortPath() const;
  std::string SerialPath() const { return serialPty_ ? serialPty_->slavePath() : ""; }
  std::string HidPath() const { return hidTree_ ? hidTree_->DeviceNode() : ""; }

  std::function<void(const std::string&)> log;

 private:
  void Log(const std::string& text);
  void Write(int fd, const std::string& bytes);

  Ups& ups_;
  HostOptions options_;
  bool plugged_ = true;
  std::unique_ptr<Pty> serialPty_, hidPty_;
  std::unique_ptr<OwnedSymlink> link_;
  std::unique_ptr<HidTree> hidTree_;
  std::unique_ptr<SerialLine> serial_;
  std::unique_ptr<HidDevice> hid_;
  std::string hidInput_;
  int generation_ = 0;
};

}  // namespace sim
