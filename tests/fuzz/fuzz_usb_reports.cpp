// The USB report path: input reports read after each query become lines.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "monitor/link/trans_form.h"
#include "platform/hid_devices.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_platform.h"

namespace {

struct Report {
  platform::HidReadResult result;
  std::string bytes;
};

// One UPS that answers each read with the next report of the input.
class ScriptedHid : public platform::HidDevices {
 public:
  std::deque<Report> reports;
  bool Available() override { return true; }
  std::vector<platform::HidDeviceInfo> Enumerate() override {
    platform::HidDeviceInfo ups;
    ups.path = "ups";
    ups.name = "UPS USB MON";
    ups.vendorId = kUpsUsbVendorId;
    ups.productId = kUpsUsbProductId;
    ups.attributesRead = true;
    return {ups};
  }
  std::unique_ptr<platform::HidHandle> Open(const std::string&) override { return std::make_unique<Handle>(*this); }

 private:
  class Handle : public platform::HidHandle {
   public:
    explicit Handle(ScriptedHid& owner) : owner_(owner) {}
    int Write(const std::uint8_t*, std::size_t size) override { return size == 9 ? 0 : 5; }
    platform::HidReadResult Read(std::uint8_t* buffer, std::size_t size, int, std::size_t& got) override {
      got = 0;
      if (owner_.reports.empty()) return platform::HidReadResult::Timeout;
      Report r = std::move(owner_.reports.front());
      owner_.reports.pop_front();
      got = std::min(size, r.bytes.size());
      std::memcpy(buffer, r.bytes.data(), got);
      return r.result;
    }
    void Cancel() override {}

   private:
    ScriptedHid& owner_;
  };
};

// The device and the window that reads it, kept from one input to the next.
struct Rig {
  testing_support::TestPlatform platform;
  ScriptedHid hid;
  platform::ScopedServices installed{[this] {
    auto services = platform.services();
    services.hid = &hid;
    return services;
  }()};
  TTransForm form;
  std::vector<std::string> lines;
  Rig() {
    form.OnLineReceived = [this](const std::string& line) { lines.push_back(line); };
    form.SetLinkKind(LinkKind::UsbHid);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig& rig = fuzz::KeptRig<Rig>();
  // Every input starts with the device just found and nothing read yet.
  rig.hid.reports.clear();
  rig.form.UsbLine.clear();
  if (!rig.form.FindUsbDevice(kUpsUsbVendorId, kUpsUsbProductId, 0)) fuzz::Broken("the UPS was not found");

  // Each piece is one report; its tag says how the read ended.
  fuzz::Pieces pieces(data, size);
  std::uint8_t tag = 0;
  std::string bytes;
  while (pieces.Next(tag, bytes)) {
    const auto result = tag % 8 == 6   ? platform::HidReadResult::Timeout
                        : tag % 8 == 7 ? platform::HidReadResult::Failed
                                       : platform::HidReadResult::Completed;
    rig.hid.reports.push_back({result, bytes});
  }
  const std::size_t count = rig.hid.reports.size();

  for (std::size_t i = 0; i < count + 1; ++i) {
    rig.form.SendQuery("Q1");
    rig.platform.Advance(1000);
    for (const std::string& line : rig.lines) {
      fuzz::CheckLine(line);
      if (line.size() > 64) fuzz::Broken("line longer than a report", fuzz::Visible(line));
    }
    rig.lines.clear();
  }
  return 0;
}
