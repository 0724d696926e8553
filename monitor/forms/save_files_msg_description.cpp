// The saved files list's description: the grid of applications and file
// names over a bottom strip with the check box and "Ok". Positions are left,
// top, width, height.
#include "monitor/shutdown/save_files_msg.h"

namespace {
// The classic desktop's frame around a client area leaves 553 by 166 of the
// dialog's 561 by 200.
constexpr int kWidth = 553, kHeight = 166;
constexpr int kPanelHeight = 40;
const framework::Font kFont{"Arial", 11, false, framework::colors::Black};
}  // namespace

void TSaveFilesMsg::CreateControls() {
  SetCaption("Saved Files List");
  SetBorderIcons(true, false);
  SetStayOnTop(true);
  SetClientSize(kWidth, kHeight);
  SetPosition(91, 119);

  StringGrid1 = Make<framework::StringGrid>("StringGrid1", 2, 5);
  StringGrid1->SetBounds(0, 0, kWidth, kHeight - kPanelHeight);
  StringGrid1->SetFont(kFont);
  StringGrid1->SetDefaultRowHeight(20);
  StringGrid1->SetColWidth(0, 141);
  StringGrid1->SetColWidth(1, 376);

  Panel1 = Make<framework::Panel>("Panel1");
  Panel1->SetBounds(0, kHeight - kPanelHeight, kWidth, kPanelHeight);
  Panel1->SetColor(framework::colors::MenuColor);
  CBShowNextTime = Panel1->Make<framework::CheckBox>("CBShowNextTime", "Display Saved Files List On Mainsguard Restart ");
  CBShowNextTime->SetFont(kFont);
  CBShowNextTime->SetBounds(12, 10, 300, 20);
  CBShowNextTime->SetChecked(true);
  Button1 = Panel1->Make<framework::Button>("Button1", "Ok");
  Button1->SetFont(kFont);
  Button1->SetBounds(360, 10, 75, 25);
  Button1->OnClick = [this] { Button1Click(); };

  Timer1 = MakeTimer("Timer1", 1000, false);
  Timer1->SetOnTimer([this] { Timer1Timer(); });
}
