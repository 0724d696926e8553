#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/virtual_scheduler.h"
#include "monitor/link/ups_transport.h"

namespace testing_support {

// A transport for protocol tests: records every call with the virtual time it
// came at, hands the receiver the lines a test gives it, and can stand for a
// UPS through a responder that answers queries after a delay in virtual time.
class FakeTransport : public UpsTransport {
 public:
  explicit FakeTransport(framework::VirtualScheduler& scheduler);
  ~FakeTransport() override;
  FakeTransport(const FakeTransport&) = delete;
  FakeTransport& operator=(const FakeTransport&) = delete;

  struct Call {
    std::int64_t atMs;
    std::string what;  // "SendQuery I\r", "SetPortName COM2", "OpenLink", ...
  };

  void SetLinkKind(LinkKind kind) override;
  void SetPortName(const std::string& name) override;
  void SetBaud(int bitsPerSecond) override;
  void OpenLink() override;
  void CloseLink() override;
  void SendQuery(const std::string& text) override;
  void SendCommand(const std::string& text) override;
  bool ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) override;
  bool UsbConnected() const override;

  // Hands a line to the receiver now, as the transport does with a received line.
  void Deliver(const std::string& line);
  // Hands a line to the receiver after delayMs of virtual time.
  void DeliverLater(const std::string& line, int delayMs);

  // Calls whose text starts with the operation's name, in order.
  std::vector<Call> CallsOf(const std::string& operation) const;
  // The texts of SendQuery and SendCommand calls.
  std::vector<std::string> Queries() const;
  std::vector<std::string> Commands() const;

  mutable std::vector<Call> calls;

  // Link state as the calls left it. Like the real port, the name does not
  // change while the port is open.
  LinkKind linkKind = LinkKind::Serial;
  std::string portName;
  int baud = 0;
  bool open = false;

  // USB: UsbConnected answers usbConnected. ConnectUsb asks onConnectUsb when
  // set, else connects exactly when usbDevicePresent; either way the answer
  // becomes usbConnected.
  bool usbConnected = false;
  bool usbDevicePresent = false;
  std::function<bool(std::uint32_t, std::uint32_t, std::uint32_t)> onConnectUsb;

  // A stand-in UPS: for each query, the answer to deliver responseDelayMs
  // later, or nothing. It may read the link state above.
  std::function<std::optional<std::string>(const std::string& request)> responder;
  int responseDelayMs = 300;

 private:
  class PendingLine;
  void Record(std::string what) const;

  framework::VirtualScheduler& scheduler_;
  std::list<std::unique_ptr<PendingLine>> pending_;
};

}  // namespace testing_support
