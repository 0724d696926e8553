#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The two ways to the UPS.
enum class LinkKind : std::int32_t { Serial = 0, UsbHid = 1 };

// The UPS's USB identity.
constexpr std::uint32_t kUpsUsbVendorId = 0x0F03;
constexpr std::uint32_t kUpsUsbProductId = 0x0001;

// What the protocol needs of the link to the UPS: choose the link kind, port
// and speed, open and close the port, send a text, and receive each complete
// answer line (ending in "\r") through one registered receiver. The transport
// window implements it; protocol tests use a fake.
class UpsTransport {
 public:
  virtual ~UpsTransport() = default;
  virtual void SetLinkKind(LinkKind kind) = 0;
  virtual void SetPortName(const std::string& name) = 0;
  virtual void SetBaud(int bitsPerSecond) = 0;
  virtual void OpenLink() = 0;
  virtual void CloseLink() = 0;
  virtual void SendQuery(const std::string& text) = 0;
  virtual void SendCommand(const std::string& text) = 0;
  virtual bool ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) = 0;
  virtual bool UsbConnected() const = 0;

  std::function<void(std::string line)> OnLineReceived;
};
