// The serial receive path: bursts of bytes from the port become lines.
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/link/trans_form.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/test_platform.h"

namespace {

// One port opened once, as the monitor keeps it: opening and closing it for
// every input (its event thread started and joined) cost hundreds of times
// what the bytes do.
struct Rig {
  testing_support::TestPlatform platform;
  testing_support::FakeSerialLine& com1 = platform.serial.AddPort("COM1");
  TTransForm form;
  std::vector<std::string> lines;
  Rig() {
    form.OnLineReceived = [this](const std::string& line) { lines.push_back(line); };
    form.SetPortName("COM1");
    form.SetBaud(2400);
    form.OpenLink();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig& rig = fuzz::KeptRig<Rig>();
  if (!rig.com1.IsOpen()) fuzz::Broken("the port closed itself");
  // What the last input left half-received starts no line of this one.
  RxText.clear();
  rig.lines.clear();

  // Each piece is one burst: one notification of the port. In one input of
  // eight (by the first piece's tag) the first burst comes as the port gives
  // it, through the port's event thread and the hand-over to the window's
  // thread; every other burst is handed to the window's receiver straight
  // away, as that hand-over ends, since a thread switch per burst would cost a
  // hundred times the bytes.
  fuzz::Pieces pieces(data, size);
  std::uint8_t tag = 0;
  std::string burst;
  bool first = true;
  while (pieces.Next(tag, burst)) {
    if (first && tag % 8 == 0) {
      rig.com1.Inject(burst);
    } else if (!burst.empty()) {
      rig.com1.QueueSilently(burst);
      rig.form.Comm1RxChar(rig.form.Comm1.get(), static_cast<std::uint32_t>(rig.com1.Queued()));
    }
    first = false;
    rig.platform.scheduler.Settle();
    if (RxText.size() > kRxTextLimit) fuzz::Broken("receive buffer beyond its limit", std::to_string(RxText.size()));
    for (const std::string& line : rig.lines) fuzz::CheckLine(line);
    rig.lines.clear();
  }
  if (rig.com1.Queued() != 0) fuzz::Broken("bytes left unread at the port", std::to_string(rig.com1.Queued()));
  return 0;
}
