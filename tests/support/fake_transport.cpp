/*
 * A scripted transport for protocol tests. Each call appends a Call stamped with the scheduler's
 * virtual time, and link state lives in public fields. SendQuery can feed an answer from responder
 * back to OnLineReceived after responseDelayMs of virtual time. Delayed answers are PendingLine
 * timer entries owned by pending_. They fire through the scheduler and are pruned lazily on the
 * next DeliverLater.
 */
#include "tests/support/fake_transport.h"

namespace testing_support {

// One line on its way: a one-shot entry in the virtual scheduler.
class FakeTransport::PendingLine : public framework::TimerCore {
 public:
  PendingLine(FakeTransport& owner, std::string line) : owner_(owner), line_(std::move(line)) {}
  void Fire() override {
    // Fire disarms the entry and marks it done before delivering, so an entry fires at most once
    // and the next prune may free it.
    owner_.scheduler_.Disarm(this);
    done = true;
    // The receiver may send again, and that may drop this finished entry.
    FakeTransport& owner = owner_;
    // The owner and text are copied to locals because delivery can reach DeliverLater, which
    // erases done entries, this one included.
    const std::string line = line_;
    owner.Deliver(line);
  }
  bool done = false;

 private:
  FakeTransport& owner_;
  std::string line_;
};

FakeTransport::FakeTransport(framework::VirtualScheduler& scheduler) : scheduler_(scheduler) {}

FakeTransport::~FakeTransport() {
  // Entries that have already fired were disarmed in Fire; only those still armed need it.
  for (auto& line : pending_)
    if (!line->done) scheduler_.Disarm(line.get());
}

// Record is const so that the const UsbConnected can still log itself; calls is mutable for this.
void FakeTransport::Record(std::string what) const { calls.push_back({scheduler_.NowMs(), std::move(what)}); }

void FakeTransport::SetLinkKind(LinkKind kind) {
  Record("SetLinkKind " + std::to_string(static_cast<int>(kind)));
  linkKind = kind;
}

void FakeTransport::SetPortName(const std::string& name) {
  Record("SetPortName " + name);
  // A name change sent while the link is open is recorded but ignored.
  if (!open) portName = name;
}

void FakeTransport::SetBaud(int bitsPerSecond) {
  Record("SetBaud " + std::to_string(bitsPerSecond));
  baud = bitsPerSecond;
}

void FakeTransport::OpenLink() {
  Record("OpenLink");
  open = true;
}

void FakeTransport::CloseLink() {
  Record("CloseLink");
  open = false;
}

void FakeTransport::SendQuery(const std::string& text) {
  Record("SendQuery " + text);
  if (!responder) return;
  // Without a responder the query is only recorded; a responder returning nullopt also sends
  // nothing.
  if (auto answer = responder(text)) DeliverLater(*answer, responseDelayMs);
}

void FakeTransport::SendCommand(const std::string& text) { Record("SendCommand " + text); }

bool FakeTransport::ConnectUsb(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t version) {
  Record("ConnectUsb " + std::to_string(vendorId) + " " + std::to_string(productId) + " " + std::to_string(version));
  usbConnected = onConnectUsb ? onConnectUsb(vendorId, productId, version) : usbDevicePresent;
  return usbConnected;
}

bool FakeTransport::UsbConnected() const {
  Record("UsbConnected");
  return usbConnected;
}

void FakeTransport::Deliver(const std::string& line) {
  // A copy: the receiver may replace itself.
  auto receiver = OnLineReceived;
  if (receiver) receiver(line);
}

void FakeTransport::DeliverLater(const std::string& line, int delayMs) {
  // Finished entries are pruned here rather than in Fire, where the entry is still running.
  pending_.remove_if([](const auto& p) { return p->done; });
  pending_.push_back(std::make_unique<PendingLine>(*this, line));
  scheduler_.Arm(pending_.back().get(), delayMs);
}

std::vector<FakeTransport::Call> FakeTransport::CallsOf(const std::string& operation) const {
  std::vector<Call> found;
  for (const auto& call : calls)
    if (call.what.compare(0, operation.size(), operation) == 0) found.push_back(call);
  return found;
}

namespace {
std::vector<std::string> TextsOf(const std::vector<FakeTransport::Call>& calls, const std::string& prefix) {
  std::vector<std::string> texts;
  for (const auto& call : calls)
    if (call.what.compare(0, prefix.size(), prefix) == 0) texts.push_back(call.what.substr(prefix.size()));
  return texts;
}
}  // namespace

std::vector<std::string> FakeTransport::Queries() const { return TextsOf(calls, "SendQuery "); }
std::vector<std::string> FakeTransport::Commands() const { return TextsOf(calls, "SendCommand "); }

}  // namespace testing_support
