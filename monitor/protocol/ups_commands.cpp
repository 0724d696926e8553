// Commands to the UPS. None is answered; each waits one tick of TiDelayWrite
// with the query cycle paused, so it never collides with a poll.
#include <cmath>
#include <cstdio>
#include <string>

#include "monitor/protocol/mega_data_form.h"

namespace {

// The whole part of a number in plain decimal, for any size of number.
std::string WholePart(double value) {
  char text[400];
  // + 0.0 turns a negative zero into "0".
  std::snprintf(text, sizeof text, "%.0f", std::trunc(value) + 0.0);
  return text;
}

}  // namespace

void TMegaDataForm::TestTenSeconds() { QueueCommand("T\r"); }

void TMegaDataForm::TestMinutes(std::int32_t minutes) {
  if (minutes >= 1 && minutes <= 9)
    QueueCommand("T0" + std::to_string(minutes) + "\r");
  else if (minutes >= 10 && minutes <= 99)
    QueueCommand("T" + std::to_string(minutes) + "\r");
  else
    QueueCommand("");
}

void TMegaDataForm::TestUntilLow() { QueueCommand("TL\r"); }

void TMegaDataForm::CancelTest() { QueueCommand("CT\r"); }

void TMegaDataForm::ToggleBeeper() { QueueCommand("Q\r"); }

void TMegaDataForm::ShutdownUps(double minutes) {
  if (minutes < 1)
    QueueCommand("S." + WholePart(minutes * 10 + 0.1) + "\r");
  else if (minutes < 10)
    QueueCommand("S0" + WholePart(minutes) + "\r");
  else
    QueueCommand("S" + WholePart(minutes) + "\r");
}

void TMegaDataForm::QueueCommand(const std::string& text) {
  PendingCommand = text;
  TiQueryCom->SetEnabled(false);
  // Already waiting: the newer text goes out when the older one would have.
  TiDelayWrite->SetEnabled(true);
}

void TMegaDataForm::TiDelayWriteTimer() {
  transport_.SendCommand(PendingCommand);
  TiQueryCom->SetEnabled(true);
  TiDelayWrite->SetEnabled(false);
}

void TMegaDataForm::FormDestroy() {
  // A battery test must not outlive the monitor; the transport is still open.
  transport_.SendCommand("CT\r");
}
