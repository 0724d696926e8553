#include "monitor/link/trans_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/hid_devices.h"
#include "platform/services.h"
#include "platform/system_info.h"

std::string RxText;

namespace {
// A value no device reports: a search with the cleared filter finds nothing.
constexpr std::uint32_t kNoDevice = 65536;
constexpr std::size_t kReceiveBuffer = 5000;
constexpr std::size_t kOutputReportSize = 9, kInputReportSize = 64;
constexpr std::size_t kLongestUsbText = kOutputReportSize - 2;  // report id and the added carriage return
constexpr int kUsbReadWaitMs = 500;
// A log is emptied when it reaches this many lines.
constexpr int kLogLines = 100;
}  // namespace

TTransForm::TTransForm() : framework::Form("TransForm") {
  CreateControls();
  UsbLine.clear();
  usbConnected_ = false;
  HidAvailable = false;
  LoadHidFunctions();
  ClearUsbFilter();
  const platform::SystemVersion version = platform::system().Version();
  Label5->SetCaption(version.name);
  Label3->SetCaption(std::to_string(version.major));
  Label4->SetCaption(std::to_string(version.minor));
}

TTransForm::~TTransForm() { FormDestroy(); }

void TTransForm::Log(const std::string& text) {
  const std::string entry = LogEntry(text);
  Memo1->Add(entry);
  if (platform::powerDryRun()) std::fprintf(stderr, "Mainsguard log: %s\n", entry.c_str());
}

std::string TTransForm::LogEntry(const std::string& text) const {
  char hms[16];
  return std::string(platform::FormatHms(platform::clock().Now(), hms)) + ">" + text;
}

// ---- What the protocol uses

void TTransForm::SetLinkKind(::LinkKind kind) { LinkKind = kind; }

void TTransForm::SetPortName(const std::string& name) { Comm1->SetDeviceName(name); }

void TTransForm::SetBaud(int bitsPerSecond) {
  switch (bitsPerSecond) {
    case 300:
      Comm1->SetBaudRate(Comm::br300);
      break;
    case 600:
      Comm1->SetBaudRate(Comm::br600);
      break;
    case 1200:
      Comm1->SetBaudRate(Comm::br1200);
      break;
    case 2400:
      Comm1->SetBaudRate(Comm::br2400);
      break;
    case 4800:
      Comm1->SetBaudRate(Comm::br4800);
      break;
    case 9600:
      Comm1->SetBaudRate(Comm::br9600);
      break;
    case 115200:
      Comm1->SetBaudRate(Comm::br115200);
      break;
    default:
      break;
  }
}

void TTransForm::OpenLink() {
  Comm1->Open();
  if (!usbConnected_) LaConnectedDevice->SetCaption(Comm1->DeviceName());
  ReportSkippedPort();
}

void TTransForm::ReportSkippedPort() {
  const std::string& port = Comm1->DeviceName();
  if (Comm1->Enabled()) {
    skippedPorts_.erase(port);
    return;
  }
  const std::string& why = Comm1->OpenRefusal();
  if (why.empty()) return;
  auto [it, added] = skippedPorts_.try_emplace(port, why);
  if (!added && it->second == why) return;
  it->second = why;
  Memo1->Add(port + " skipped: " + why);
}

void TTransForm::CloseLink() {
  Comm1->Close();
  LaConnectedDevice->SetCaption("NA");
}

void TTransForm::SendQuery(const std::string& text) {
  if (LinkKind == LinkKind::Serial) {
    awaitingAnswer_ = true;
    WriteSerial(text);
  } else if (LinkKind == LinkKind::UsbHid) {
    if (!usbConnected_ && HidAvailable) usbConnected_ = FindUsbDevice(UsbVendorId, UsbProductId, UsbVersion);
    if (usbConnected_) {
      WriteUsbReport(text);
      TiReadUSB->SetEnabled(true);
    }
  }
}

void TTransForm::SendCommand(const std::string& text) {
  if (LinkKind == LinkKind::Serial)
    WriteSerial(text);
  else if (LinkKind == LinkKind::UsbHid)
    WriteUsbReport(text);
}

bool TTransForm::ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) {
  const bool found = FindUsbDevice(vendorId, productId, version);
  if (found) {
    UsbVendorId = vendorId;
    UsbProductId = productId;
    UsbVersion = version;
  }
  return found;
}

// ---- Serial

void TTransForm::WriteSerial(const std::string& text) {
  Comm1->Write(text.data(), static_cast<std::uint32_t>(text.size()));
  Memo1->Add(LogEntry(text));
}

void TTransForm::Comm1RxChar(Comm::TThreadComm*, std::uint32_t Count) {
  char buffer[kReceiveBuffer];
  const int got = Comm1->Read(buffer, std::min<std::uint32_t>(Count, kReceiveBuffer - 1));
  if (got <= 0) return;
  // A zero byte ends what this burst contributes.
  RxText.append(buffer, strnlen(buffer, static_cast<std::size_t>(got)));
  // Every line the burst completes goes on now: one held back would put the
  // monitor an answer behind for as long as the unit keeps answering.
  for (auto end = RxText.find('\r'); end != std::string::npos; end = RxText.find('\r')) {
    std::string line = RxText.substr(0, end + 1);
    RxText.erase(0, end + 1);
    DeliverLine(std::move(line));
  }
  // Only then is the rest bounded, so that a complete answer is never cut
  // away with the noise after it.
  if (RxText.size() > kRxTextLimit) RxText.erase(0, RxText.size() - kRxTextLimit);
  // Some units end an answer with no carriage return: once the line has been
  // quiet for a while after a request, what arrived is the answer.
  TiQuietLine->SetEnabled(false);
  if (awaitingAnswer_ && !RxText.empty()) TiQuietLine->SetEnabled(true);
}

void TTransForm::TiQuietLineTimer() {
  TiQuietLine->SetEnabled(false);
  if (!awaitingAnswer_ || RxText.empty()) return;
  std::string line = RxText + "\r";
  RxText.clear();
  DeliverLine(std::move(line));
}

void TTransForm::DeliverLine(std::string line) {
  // A line that never ended keeps only its newest bytes, like RxText.
  if (line.size() > kRxTextLimit) line.erase(0, line.size() - kRxTextLimit);
  awaitingAnswer_ = false;
  if (OnLineReceived) OnLineReceived(line);
  Memo2->Add(LogEntry(line));
}

// ---- USB

void TTransForm::LoadHidFunctions() {
  if (!platform::hid().Available()) {
    Memo1->Add("Load Library Faild");
    HidAvailable = false;
    return;
  }
  HidAvailable = true;
  FindUsbDevice(kUpsUsbVendorId, kUpsUsbProductId, 0);
}

void TTransForm::ClearUsbFilter() {
  UsbVendorId = kNoDevice;
  UsbProductId = kNoDevice;
  UsbVersion = kNoDevice;
}

void TTransForm::CloseUsbHandles() {
  UsbWriteHandle.reset();
  UsbReadHandle.reset();
}

bool TTransForm::FindUsbDevice(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) {
  if (!HidAvailable) return false;
  auto& hid = platform::hid();
  const auto devices = hid.Enumerate();
  usbConnected_ = false;
  // A search replaces the device held so far.
  CloseUsbHandles();
  for (const auto& device : devices) {
    if (usbConnected_) break;
    auto writeHandle = hid.Open(device.path);
    if (!writeHandle || !device.attributesRead) continue;
    if (vendorId != 0 && vendorId != device.vendorId) continue;
    if (productId != 0 && productId != device.productId) continue;
    if (version != 0 && version != device.version) continue;
    auto readHandle = hid.Open(device.path);
    if (!readHandle) continue;  // both handles or none
    usbConnected_ = true;
    UsbWriteHandle = std::move(writeHandle);
    UsbReadHandle = std::move(readHandle);
  }
  Memo1->Add(usbConnected_ ? "USB Device detected" : "USB Device not detected");
  LaConnectedDevice->SetCaption("USB");
  return usbConnected_;
}

// Output report, one per text:
//
//   byte  0    1 .. n      n+1   n+2 .. 8
//         00   text        0D    00 ...
//
// "Q1\r" goes out as 00 51 31 0D 0D 00 00 00 00.
void TTransForm::WriteUsbReport(const std::string& text) {
  if (!usbConnected_) {
    LaConnectedDevice->SetCaption("NA");
    return;
  }
  // Cut or split, a longer text could reach the UPS as a different command:
  // it is not sent at all.
  if (text.size() > kLongestUsbText) return;
  std::uint8_t report[kOutputReportSize] = {};
  std::memcpy(report + 1, text.data(), text.size());
  report[text.size() + 1] = 0x0D;
  if (UsbWriteHandle->Write(report, sizeof report) != 0) {
    CloseUsbHandles();
    Memo1->Add("Can't write to device");
    usbConnected_ = false;
  }
  Memo1->Add(LogEntry(text));
}

// Input report, read once per query: up to 64 bytes, zeros skipped (the
// report id among them), the line ending at the first carriage return.
//
//   byte  0    1 ...                  k    ... 63
//         00   line text ...          0D   00 ...
void TTransForm::ReadUsbReport() {
  if (!usbConnected_) return;
  std::uint8_t buffer[kInputReportSize] = {};
  std::size_t got = 0;
  switch (UsbReadHandle->Read(buffer, sizeof buffer, kUsbReadWaitMs, got)) {
    case platform::HidReadResult::Completed: {
      std::string line;
      for (std::size_t i = 0; i < got; ++i) {
        if (buffer[i] == 0) continue;
        line += static_cast<char>(buffer[i]);
        if (buffer[i] == 0x0D) break;
      }
      UsbLine = line;
      if (UsbLine.find('\r') == std::string::npos) return;
      if (OnLineReceived) OnLineReceived(UsbLine);
      Memo2->Add(LogEntry(UsbLine));
      return;
    }
    case platform::HidReadResult::Timeout:
      Memo1->Add("ReadFile timeout");
      UsbReadHandle->Cancel();
      CloseUsbHandles();
      Memo1->Add("Can't read from device");
      usbConnected_ = false;
      return;
    case platform::HidReadResult::Failed:
      Memo1->Add("Undefined error");
      return;
  }
}

void TTransForm::TiReadUSBTimer() {
  ReadUsbReport();
  TiReadUSB->SetEnabled(false);
}

// ---- Logs and end

void TTransForm::Memo1Change() {
  if (Memo1->Count() >= kLogLines) Memo1->Clear();
}

void TTransForm::Memo2Change() {
  if (Memo2->Count() >= kLogLines) Memo2->Clear();
}

void TTransForm::FormDestroy() {
  TiReadUSB->SetEnabled(false);
  TiQuietLine->SetEnabled(false);
  CloseUsbHandles();
}
