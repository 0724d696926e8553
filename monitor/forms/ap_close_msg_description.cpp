// The closing pop-up's description: a raised panel with the red notice and
// the bar beneath it. Positions are left, top, width, height.
#include "monitor/shutdown/ap_close_msg.h"

void TAPCloseMsg::CreateControls() {
  SetBorderless(true);
  SetClientSize(266, 68);
  SetPosition(150, 129);

  Panel1 = Make<framework::Panel>("Panel1");
  Panel1->SetBounds(0, 0, 266, 68);
  Panel1->SetColor(0xF0F0F0);
  Panel1->SetRaisedBevel(true);
  StaticText1 = Panel1->Make<framework::StaticText>("StaticText1", "Mainsguard is Shutting-down");
  StaticText1->SetColor(0xF0F0F0);
  StaticText1->SetFont(framework::Font{"Arial", 16, true, framework::colors::Red});
  StaticText1->SetBounds(16, 8, 237, 22);
  PB1 = Panel1->Make<framework::ProgressBar>("PB1");
  PB1->SetBounds(16, 36, 237, 18);
  PB1->SetMin(0);
  PB1->SetMax(3);
  PB1->SetPosition(3);

  Timer1 = MakeTimer("Timer1", 1000, false);
  Timer1->SetOnTimer([this] { Timer1Timer(); });
}
