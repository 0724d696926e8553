#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/controls.h"
#include "framework/form.h"
#include "framework/memo.h"
#include "framework/splitter.h"
#include "framework/static_text.h"
#include "monitor/link/comm.h"
#include "monitor/link/ups_transport.h"
#include "platform/hid_devices.h"

// Serial bytes received that have not yet formed a line. Program-wide: it
// survives closing, reopening and switching the port and the link kind.
extern std::string RxText;
// RxText keeps at most the newest this many bytes, whatever the line sends
// without a carriage return; real answers are far shorter.
constexpr std::size_t kRxTextLimit = 4096;
// How long the line stays quiet before the bytes of an answer without its
// carriage return are taken as the answer.
constexpr int kQuietLineMs = 300;

// The link to the UPS: the one place through which the protocol talks to it,
// over the serial port component or as USB HID reports. Also a diagnostic
// window with a log of what was sent and of every line received.
class TTransForm : public framework::Form, public UpsTransport {
 public:
  TTransForm();
  ~TTransForm() override;

  // What the protocol uses.
  void SetLinkKind(::LinkKind kind) override;
  void SetPortName(const std::string& name) override;
  void SetBaud(int bitsPerSecond) override;
  void OpenLink() override;
  void CloseLink() override;
  void SendQuery(const std::string& text) override;
  void SendCommand(const std::string& text) override;
  bool ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) override;
  bool UsbConnected() const override { return usbConnected_; }

  // A line of the monitor's own in the log of what was sent.
  // In a dry run it goes to standard error as well, for whoever watches the
  // run from a terminal or a script.
  void Log(const std::string& text);

  // The serial half.
  void WriteSerial(const std::string& text);
  void Comm1RxChar(Comm::TThreadComm* Sender, std::uint32_t Count);
  // Takes what arrived as the answer once the line has been quiet.
  void TiQuietLineTimer();

  // The USB half.
  void LoadHidFunctions();
  bool FindUsbDevice(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version);
  void ClearUsbFilter();
  void WriteUsbReport(const std::string& text);
  void ReadUsbReport();
  void TiReadUSBTimer();

  void Memo1Change();
  void Memo2Change();
  void FormDestroy();

  // Controls, from the window description.
  framework::Panel* Panel2 = nullptr;
  framework::StaticText* StaticText1 = nullptr;
  framework::Memo* Memo1 = nullptr;
  framework::Splitter* Splitter1 = nullptr;
  framework::Panel* Panel3 = nullptr;
  framework::StaticText* StaticText2 = nullptr;
  framework::Memo* Memo2 = nullptr;
  framework::Panel* Panel1 = nullptr;
  framework::Label* Label2 = nullptr;
  framework::Label* LaConnectedDevice = nullptr;
  framework::Label* Label1 = nullptr;
  framework::Label* Label5 = nullptr;
  framework::Label* Label3 = nullptr;
  framework::Label* Label4 = nullptr;
  std::unique_ptr<Comm::TComm> Comm1;
  framework::Timer* TiReadUSB = nullptr;
  // One-shot, restarted by every burst while a query waits for its answer.
  // At 2400 baud the characters of one answer follow each other within a few
  // milliseconds, so this much silence means the unit has finished.
  framework::Timer* TiQuietLine = nullptr;

  ::LinkKind LinkKind = ::LinkKind::Serial;

  // USB state.
  bool HidAvailable = false;
  std::unique_ptr<platform::HidHandle> UsbWriteHandle;
  std::unique_ptr<platform::HidHandle> UsbReadHandle;
  std::string UsbLine;
  std::uint32_t UsbVendorId = 0, UsbProductId = 0, UsbVersion = 0;

 private:
  void CreateControls();
  // Shares the width between the two logs with the splitter's left edge.
  void LayOutLogs(int splitterLeft);
  std::string LogEntry(const std::string& text) const;
  void CloseUsbHandles();
  // Says once in the send log why a port was left alone; the scan tries it
  // again every few seconds, the reason is worth reading only once.
  void ReportSkippedPort();
  void DeliverLine(std::string line);

  bool usbConnected_ = false;
  std::map<std::string, std::string> skippedPorts_;  // port name: the reason logged
  bool awaitingAnswer_ = false;  // a serial query was sent and no line has come since
};
