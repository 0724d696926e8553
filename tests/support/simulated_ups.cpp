/*
 * Couples the UPS simulator to a fake serial port in virtual time. Each write by the monitor first
 * advances the UPS to the scheduler's now, then goes to the serial line, and is also split into
 * requests at each '\r'. A repeating 10 ms timer runs Pump, which moves the answer bursts that are
 * due from the line into the port.
 */
#include "tests/support/simulated_ups.h"

namespace testing_support {

SimulatedUps::SimulatedUps(framework::VirtualScheduler& scheduler, FakeSerialLine& port, sim::UpsConfig config)
    : scheduler_(scheduler),
      port_(port),
      ups_(config, scheduler.NowMs()),
      line_(std::make_unique<sim::SerialLine>(ups_)),
      pump_("SimulatedUpsPump", 10, true, &scheduler) {
  port_.SetOnWrite([this](const std::string& bytes) {
    ups_.AdvanceTo(scheduler_.NowMs());
    line_->HostWrote(bytes, scheduler_.NowMs());
    for (char c : bytes) {
      // partial_ carries an unfinished request across writes: "Q" then "1\r" records one "Q1\r".
      partial_ += c;
      if (c == '\r') {
        requests_.push_back(partial_);
        partial_.clear();
      }
    }
  });
  pump_.SetOnTimer([this] { Pump(); });
}

// The callback captures this, so it is cleared before the object goes.
SimulatedUps::~SimulatedUps() { port_.SetOnWrite(nullptr); }

sim::Ups& SimulatedUps::ups() {
  ups_.AdvanceTo(scheduler_.NowMs());
  return ups_;
}

void SimulatedUps::Pump() {
  const auto now = scheduler_.NowMs();
  ups_.AdvanceTo(now);
  for (const auto& burst : line_->TakeDueBursts(now)) port_.Inject(burst);
}

// Drops the polls "I\r", "F\r" and "Q1\r", keeping order.
std::vector<std::string> SimulatedUps::Commands() const {
  std::vector<std::string> commands;
  for (const auto& r : requests_)
    if (r != "I\r" && r != "F\r" && r != "Q1\r") commands.push_back(r);
  return commands;
}

}  // namespace testing_support
