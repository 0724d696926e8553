#pragma once
#include <string>
#include <vector>

#include "framework/form.h"
#include "monitor/link/ups_transport.h"

// The link to the UPS: the one place through which the protocol talks to it.
// Until the serial and USB halves land, each operation records its call.
class TTransForm : public framework::Form, public UpsTransport {
 public:
  TTransForm();

  void SetLinkKind(int kind) override;
  void SetPortName(const std::string& name) override;
  void SetBaud(int bitsPerSecond) override;
  void OpenLink() override;
  void CloseLink() override;
  void SendQuery(const std::string& text) override;
  void SendCommand(const std::string& text) override;
  bool ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) override;
  bool UsbConnected() const override;

  int LinkKind = 0;
  std::vector<std::string> Calls;  // what was asked of the link, in order
};
