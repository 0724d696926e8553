// The serial receive path: bursts of bytes from the port become lines.
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/link/trans_form.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApplication();
  testing_support::TestPlatform platform;
  testing_support::FakeSerialLine& com1 = platform.serial.AddPort("COM1");
  RxText.clear();
  std::vector<std::string> lines;
  {
    TTransForm form;
    form.OnLineReceived = [&](const std::string& line) { lines.push_back(line); };
    form.SetPortName("COM1");
    form.SetBaud(2400);
    form.OpenLink();

    // Each piece is one burst: one notification of the port.
    fuzz::Pieces pieces(data, size);
    std::uint8_t tag = 0;
    std::string burst;
    while (pieces.Next(tag, burst)) {
      com1.Inject(burst);
      platform.scheduler.Settle();
      if (RxText.size() > kRxTextLimit) fuzz::Broken("receive buffer beyond its limit", std::to_string(RxText.size()));
      for (const std::string& line : lines) {
        if (line.empty() || line.back() != '\r') fuzz::Broken("line without its carriage return", fuzz::Visible(line));
        if (line.find('\r') != line.size() - 1) fuzz::Broken("two lines handed over as one", fuzz::Visible(line));
        if (line.find('\0') != std::string::npos) fuzz::Broken("zero byte in a line", fuzz::Visible(line));
      }
      lines.clear();
    }
  }
  platform.scheduler.Settle();
  return 0;
}
