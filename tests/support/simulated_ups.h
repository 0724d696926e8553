#pragma once
#include <memory>
#include <string>

#include "framework/timer.h"
#include "sim/serial_line.h"
#include "sim/ups.h"
#include "tests/support/fake_serial.h"

namespace testing_support {

// The UPS simulator behind a fake serial port, in virtual time: what the
// monitor writes reaches the UPS at once; its answer bytes are injected at
// the port when they are due (checked every 10 ms of virtual time).
class SimulatedUps {
 public:
  SimulatedUps(framework::VirtualScheduler& scheduler, FakeSerialLine& port, sim::UpsConfig config = {});
  ~SimulatedUps();
  SimulatedUps(const SimulatedUps&) = delete;
  SimulatedUps& operator=(const SimulatedUps&) = delete;

  // The UPS at the current virtual time, ready for a change of its world.
  sim::Ups& ups();
  sim::SerialLine& line() { return *line_; }
  // Requests the monitor wrote, in order, each with its "\r".
  const std::vector<std::string>& requests() const { return requests_; }
  std::vector<std::string> Commands() const;  // the requests that are not polls
  // Forgets the requests recorded so far (a long run keeps its memory flat).
  void ClearRequests() { requests_.clear(); }

 private:
  void Pump();

  framework::VirtualScheduler& scheduler_;
  FakeSerialLine& port_;
  sim::Ups ups_;
  std::unique_ptr<sim::SerialLine> line_;
  framework::Timer pump_;
  std::string partial_;
  std::vector<std::string> requests_;
};

}  // namespace testing_support
