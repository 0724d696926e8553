// The alarm pop-up's description: the two pictures of the blink, filling the
// window, and the three empty hot spots over the marks the pictures draw.
// Positions are left, top, width, height.
#include "monitor/shutdown/warning_dlg.h"

using framework::Image;
using framework::MouseButton;
using framework::ShiftState;

void TWarningDlg::CreateControls() {
  SetBorderless(true);
  SetStayOnTop(true);
  SetClientSize(264, 144);
  SetPosition(198, 168);

  Image1 = Make<Image>("Image1");
  Image1->SetBounds(0, 0, 264, 144);
  Image1->SetAutoSize(true);
  Image3 = Make<Image>("Image3");
  Image3->SetBounds(0, 0, 264, 144);
  Image3->SetAutoSize(true);
  Image2 = Make<Image>("Image2");
  Image2->SetBounds(203, 105, 38, 21);
  Image4 = Make<Image>("Image4");
  Image4->SetBounds(232, 1, 10, 10);
  Image5 = Make<Image>("Image5");
  Image5->SetBounds(244, 1, 10, 10);

  for (Image* picture : {Image1, Image3}) {
    picture->OnMouseDown = [this](MouseButton, ShiftState, int x, int y) { Image1MouseDown(x, y); };
    picture->OnMouseMove = [this](ShiftState, int x, int y) { Image1MouseMove(x, y); };
    picture->OnMouseUp = [this](MouseButton, ShiftState, int, int) { Image1MouseUp(); };
  }
  Image2->OnMouseUp = [this](MouseButton, ShiftState, int x, int y) { Image2MouseUp(x, y); };
  Image4->OnClick = [this] { Image4Click(); };
  Image5->OnClick = [this] { Image5Click(); };

  TiBlinkShow = MakeTimer("TiBlinkShow", 500, true);
  TiBlinkShow->SetOnTimer([this] { TiBlinkShowTimer(); });
  // The pop-up spends nearly all its life hidden: its blink then costs nothing.
  TiBlinkShow->PaintsOnlyOn(*this);
  TiDelayShow = MakeTimer("TiDelayShow", 500, false);
  TiDelayShow->SetOnTimer([this] { TiDelayShowTimer(); });
}
