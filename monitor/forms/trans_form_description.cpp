// The transport window's description: the two logs side by side with a
// splitter between them, the status row below, the port component and the
// USB read timer. Positions are left, top, width, height.
#include <string>

#include "monitor/link/trans_form.h"

using framework::Font;
using framework::Label;
using framework::Memo;
using framework::Panel;
using framework::Splitter;
using framework::StaticText;

namespace {
// The log area's height is kHeight minus kStatusHeight: 215 - 33 = 182, shared by both logs and
// the splitter.
constexpr int kWidth = 511, kHeight = 215;
constexpr int kStatusHeight = 33;
constexpr int kSendLogWidth = 205;
constexpr int kSplitterWidth = 3;
constexpr int kHeadingHeight = 17;
constexpr framework::Color kAppWorkspace = 0xABABAB;
constexpr framework::Color kGrayText = 0x808080;
constexpr framework::Color kButtonFace = 0xF0F0F0;

const Font kFont{"MS Sans Serif", 11, false, framework::colors::Black};

// Each status label keeps the width and height it got when made and only moves: left as given, top
// 10 inside the status panel.
Label* StatusLabel(Panel* parent, const char* name, int left, const std::string& caption) {
  auto* l = parent->Make<Label>(name, caption);
  l->SetFont(kFont);
  l->SetBounds(left, 10, l->Width(), l->Height());
  return l;
}
}  // namespace

void TTransForm::CreateControls() {
  SetCaption("TransForm");
  SetClientSize(kWidth, kHeight);
  SetColor(kButtonFace);

  Panel2 = Make<Panel>("Panel2");
  Panel2->SetColor(kButtonFace);
  StaticText1 = Panel2->Make<StaticText>("StaticText1", "Send");
  StaticText1->SetColor(kAppWorkspace);
  StaticText1->SetFont(kFont);
  Memo1 = Panel2->Make<Memo>("Memo1");

  Splitter1 = Make<Splitter>("Splitter1");

  Panel3 = Make<Panel>("Panel3");
  Panel3->SetColor(kButtonFace);
  StaticText2 = Panel3->Make<StaticText>("StaticText2", "Received");
  StaticText2->SetColor(kGrayText);
  StaticText2->SetFont(kFont);
  Memo2 = Panel3->Make<Memo>("Memo2");

  Panel1 = Make<Panel>("Panel1");
  Panel1->SetColor(kButtonFace);
  // The status row sits directly under the log area, at top 182, across the full 511 width.
  Panel1->SetBounds(0, kHeight - kStatusHeight, kWidth, kStatusHeight);
  Label2 = StatusLabel(Panel1, "Label2", 0, "Connected device");
  LaConnectedDevice = StatusLabel(Panel1, "LaConnectedDevice", 100, "_____");
  Label1 = StatusLabel(Panel1, "Label1", 180, "Work Under");
  Label5 = StatusLabel(Panel1, "Label5", 264, "Label5");
  Label3 = StatusLabel(Panel1, "Label3", 328, "Label3");
  Label4 = StatusLabel(Panel1, "Label4", 368, "Label4");

  // The splitter starts at left 205, just right of the Send log, and spans the log area's 182
  // height.
  Splitter1->SetBounds(kSendLogWidth, 0, kSplitterWidth, kHeight - kStatusHeight);
  // Each move of the splitter passes its new left edge to LayOutLogs, which sizes both log panels
  // again.
  Splitter1->OnMoved = [this](int left) { LayOutLogs(left); };
  // This sets the first layout before any move: Send gets 205 of the width and Received the rest,
  // 511 - 208 = 303.
  LayOutLogs(kSendLogWidth);

  Memo1->OnChange = [this] { Memo1Change(); };
  Memo2->OnChange = [this] { Memo2Change(); };

  // The form owns the port component. Only character arrival is watched, and each arrival goes to
  // Comm1RxChar.
  Comm1 = std::make_unique<Comm::TComm>(this);
  Comm1->SetDeviceName("Com1");
  Comm1->SetMonitorEvents({Comm::evRxChar});
  Comm1->SetBaudRate(Comm::br2400);
  Comm1->OnRxChar = [this](Comm::TThreadComm* sender, std::uint32_t count) { Comm1RxChar(sender, count); };

  TiReadUSB = MakeTimer("TiReadUSB", 500, false);
  TiReadUSB->SetOnTimer([this] { TiReadUSBTimer(); });
  TiQuietLine = MakeTimer("TiQuietLine", kQuietLineMs, false);
  TiQuietLine->SetOnTimer([this] { TiQuietLineTimer(); });
}

// The Send log fills the width left of the splitter and the Received log fills the width right of
// it. Each log has a 17-high heading above its memo. At 205 the Send memo is 205 by 165, and the
// Received panel starts at 208 and is 303 wide.
void TTransForm::LayOutLogs(int splitterLeft) {
  const int height = kHeight - kStatusHeight;
  Panel2->SetBounds(0, 0, splitterLeft, height);
  StaticText1->SetBounds(0, 0, splitterLeft, kHeadingHeight);
  Memo1->SetBounds(0, kHeadingHeight, splitterLeft, height - kHeadingHeight);
  const int right = splitterLeft + kSplitterWidth;
  Panel3->SetBounds(right, 0, kWidth - right, height);
  StaticText2->SetBounds(0, 0, kWidth - right, kHeadingHeight);
  Memo2->SetBounds(0, kHeadingHeight, kWidth - right, height - kHeadingHeight);
}
