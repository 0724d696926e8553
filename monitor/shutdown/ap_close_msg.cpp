#include "monitor/shutdown/ap_close_msg.h"

TAPCloseMsg::TAPCloseMsg() : framework::Form("APCloseMsg") { CreateControls(); }

void TAPCloseMsg::ShowClosing(int n) {
  PB1->SetMax(n);
  PB1->SetPosition(n);
  Show();
  Timer1->SetEnabled(true);
}

// The bar stops at empty; the timer runs on until the program ends with the pop-up.
void TAPCloseMsg::Timer1Timer() { PB1->SetPosition(PB1->Position() - 1); }
