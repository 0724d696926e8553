#include "monitor/shutdown/ordinary_exit.h"

void OrdinaryExit::Begin(int seconds, UpsCommands& ups) {
  // Queued: written on the protocol's next write tick, well before the window closes.
  ups.CancelTest();
  CloseDelay = seconds;
  c_.TiCloseDelay->SetEnabled(true);
  calls_.ShowClosing(seconds);
}

void OrdinaryExit::TiCloseDelayTick() {
  if (--CloseDelay > 0) return;
  c_.TiCloseDelay->SetEnabled(false);
  c_.window->Close();
}
