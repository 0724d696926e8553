// The "Setting" panel's three pages: their marks, labels, fields and buttons.
// Positions are left, top, width, height inside the page.
#include <functional>
#include <string>

#include "monitor/shell/main_form.h"

using framework::Font;
using framework::Label;
using framework::Panel;
using framework::Shape;
namespace colors = framework::colors;

namespace {

// The labels are grey text, and the alarm and time rows use the smaller size.
const Font kText{"Arial", 11, false, colors::Grey100};
const Font kSmallText{"Arial", 10, false, colors::Grey100};

// Width and height are read back from the label after its font and caption are set, so a caller
// chooses only its position.
Label* MakeLabel(Panel* page, const char* name, int left, int top, const std::string& caption,
                 const Font& font = kText) {
  auto* l = page->Make<Label>(name, caption);
  l->SetFont(font);
  l->SetBounds(left, top, l->Width(), l->Height());
  return l;
}

// Every selectable mark is a 10 by 10 circle with a grey pen and a white fill; the handlers read
// and change these marks.
Shape* MakeMark(Panel* page, const char* name, int left, int top) {
  auto* s = page->Make<Shape>(name, framework::ShapeKind::Circle);
  s->SetBounds(left, top, 10, 10);
  s->SetPenColor(colors::Grey100);
  s->SetBrushColor(colors::White);
  return s;
}

// Every page button sits at top 79 with a size of 45 by 17, only its left differs, and each starts
// disabled.
framework::Button* MakeButton(Panel* page, const std::string& name, const char* caption, int left) {
  auto* b = page->Make<framework::Button>(name, caption);
  b->SetBounds(left, 79, 45, 17);
  b->SetFont(Font{"Arial", 11, false, colors::Black});
  b->SetEnabled(false);
  return b;
}

// Every time field starts at left 132 on its row's top and takes at most four characters,
// borderless on the menu colour.
framework::Edit* MakeTimeField(Panel* page, const char* name, int top) {
  auto* e = page->Make<framework::Edit>(name);
  e->SetBounds(132, top, 26, 13);
  e->SetBorderless(true);
  e->SetMaxLength(4);
  e->SetColor(colors::MenuColor);
  e->SetFont(Font{"Arial", 11, false, colors::Black});
  return e;
}

}  // namespace

void TMainForm::CreateSettingsPageControls() {
  // ---- Page 1
  Panel* p1 = PaSettingP1;
  // On page 1 each mark sits 2 below its label's top and 12 left of it, so the circle lines up
  // with the text.
  LaLinkSelect = MakeLabel(p1, "LaLinkSelect", 4, 0, "Link Port :");
  ShSUSB1 = MakeMark(p1, "ShSUSB1", 61, 2);
  Label1 = MakeLabel(p1, "Label1", 73, 0, "USB");
  ShSCom1 = MakeMark(p1, "ShSCom1", 101, 2);
  Label28 = MakeLabel(p1, "Label28", 113, 0, "Com1");
  ShSCom2 = MakeMark(p1, "ShSCom2", 101, 14);
  Label29 = MakeLabel(p1, "Label29", 113, 12, "Com2");
  ShSCom3 = MakeMark(p1, "ShSCom3", 145, 2);
  Label41 = MakeLabel(p1, "Label41", 157, 0, "Com3");
  ShSCom4 = MakeMark(p1, "ShSCom4", 145, 14);
  Label30 = MakeLabel(p1, "Label30", 157, 12, "Com4");
  Label31 = MakeLabel(p1, "Label31", 29, 30, "Save File &");
  Label32 = MakeLabel(p1, "Label32", 5, 42, "Shutdown Windows");
  ShSAY = MakeMark(p1, "ShSAY", 118, 38);
  Label34 = MakeLabel(p1, "Label34", 130, 36, "YES");
  ShSAN = MakeMark(p1, "ShSAN", 158, 38);
  Label35 = MakeLabel(p1, "Label35", 170, 36, "NO");
  Label33 = MakeLabel(p1, "Label33", 25, 61, "Shutdown UPS");
  ShSUY = MakeMark(p1, "ShSUY", 118, 64);
  Label37 = MakeLabel(p1, "Label37", 130, 62, "YES");
  ShSUN = MakeMark(p1, "ShSUN", 158, 64);
  Label39 = MakeLabel(p1, "Label39", 170, 63, "NO");

  // ---- Page 2
  Panel* p2 = PaSettingP2;
  // The alarm marks form two columns, at left 1 and left 85, with rows 16 apart.
  LaPopUpHeading = MakeLabel(p2, "LaPopUpHeading", 4, 6, "Pop Up Alarms When :");
  ShUF = MakeMark(p2, "ShUF", 1, 29);
  MakeLabel(p2, "LaUF", 15, 27, "Utility Failure", kSmallText);
  ShBL = MakeMark(p2, "ShBL", 1, 45);
  MakeLabel(p2, "LaBL", 15, 43, "Battery Low", kSmallText);
  ShBR = MakeMark(p2, "ShBR", 1, 61);
  MakeLabel(p2, "LaBR", 15, 59, "Battery Recovered", kSmallText);
  ShUR = MakeMark(p2, "ShUR", 85, 29);
  MakeLabel(p2, "LaUR", 101, 27, "Power Restored", kSmallText);
  ShUPSF = MakeMark(p2, "ShUPSF", 85, 45);
  MakeLabel(p2, "LaUPSF", 101, 43, "UPS Failure", kSmallText);

  // ---- Page 3
  Panel* p3 = PaSettingP3;
  LaTimesHeading = MakeLabel(p3, "LaTimesHeading", 4, 2, "Shutdown Time Setting :");
  // A row holds the address of its field's member, so the loop can store the new field in the
  // form.
  struct Row {
    const char* label;
    const char* caption;
    framework::Edit** edit;
    const char* editName;
    const char* unit;
    int top;
  };
  // The rows are 18 apart: tops 20, 38 and 56.
  const Row rows[] = {
      {"LaUFShutdownTime", "Utility Failure Shutdown in", &EdUFShutdownTime, "EdUFShutdownTime", "LaUFMin", 20},
      {"LaBLShutdownTime", "Battery Low Shutdown in", &EdBLShutdownTime, "EdBLShutdownTime", "LaBLMin", 38},
      {"LaUPSShutdownGap", "Shutdown UPS Delay", &EdUPSShutdownGapTime, "EdUPSShutdownGapTime", "LaGapMin", 56},
  };
  // Each row puts its caption at left 4, its field at 132 and "Min" at 161, all on the same top.
  for (const auto& row : rows) {
    MakeLabel(p3, row.label, 4, row.top, row.caption, kSmallText);
    *row.edit = MakeTimeField(p3, row.editName, row.top);
    MakeLabel(p3, row.unit, 161, row.top, "Min", kSmallText);
  }

  // ---- The buttons of each page
  Panel* pages[] = {p1, p2, p3};
  // The arrays hold the addresses of the members, so one loop can fill in all nine buttons.
  framework::Button** apply[] = {&BuSettingP1Apply, &BuSettingP2Apply, &BuSettingP3Apply};
  framework::Button** cancel[] = {&BuSettingP1Cancel, &BuSettingP2Cancel, &BuSettingP3Cancel};
  framework::Button** defaults[] = {&BuSettingP1Default, &BuSettingP2Default, &BuSettingP3Default};
  for (int i = 0; i < 3; ++i) {
    // For example, i = 0 gives "BuSettingP1", so its buttons are named "BuSettingP1Apply",
    // "BuSettingP1Cancel" and "BuSettingP1Default".
    const std::string n = "BuSettingP" + std::to_string(i + 1);
    *apply[i] = MakeButton(pages[i], n + "Apply", "Apply", 12);
    *cancel[i] = MakeButton(pages[i], n + "Cancel", "Cancel", 71);
    *defaults[i] = MakeButton(pages[i], n + "Default", "Default", 131);
    (*defaults[i])->SetEnabled(true);
  }

  // ---- Handlers
  SBSettingP1->OnClick = [this] { SBSettingP1Click(); };
  SBSettingP2->OnClick = [this] { SBSettingP2Click(); };
  SBSettingP3->OnClick = [this] { SBSettingP3Click(); };
  // onRelease drops the button, shift state and position of the mouse-up and only calls the
  // handler, so any release over a mark acts.
  auto onRelease = [](Shape* mark, std::function<void()> handler) {
    mark->OnMouseUp = [handler](framework::MouseButton, framework::ShiftState, int, int) { handler(); };
  };
  onRelease(ShSCom1, [this] { ShSCom1MouseUp(); });
  onRelease(ShSCom2, [this] { ShSCom2MouseUp(); });
  onRelease(ShSCom3, [this] { ShSCom3MouseUp(); });
  onRelease(ShSCom4, [this] { ShSCom4MouseUp(); });
  onRelease(ShSUSB1, [this] { ShSUSB1MouseUp(); });
  onRelease(ShSAY, [this] { ShSAYMouseUp(); });
  onRelease(ShSAN, [this] { ShSANMouseUp(); });
  onRelease(ShSUY, [this] { ShSUYMouseUp(); });
  onRelease(ShSUN, [this] { ShSUNMouseUp(); });
  onRelease(ShUF, [this] { ShUFMouseUp(); });
  onRelease(ShBL, [this] { ShBLMouseUp(); });
  onRelease(ShBR, [this] { ShBRMouseUp(); });
  onRelease(ShUR, [this] { ShURMouseUp(); });
  onRelease(ShUPSF, [this] { ShUPSFMouseUp(); });
  BuSettingP1Apply->OnClick = [this] { BuSettingP1ApplyClick(); };
  BuSettingP1Cancel->OnClick = [this] { BuSettingP1CancelClick(); };
  BuSettingP1Default->OnClick = [this] { BuSettingP1DefaultClick(); };
  BuSettingP2Apply->OnClick = [this] { BuSettingP2ApplyClick(); };
  BuSettingP2Cancel->OnClick = [this] { BuSettingP2CancelClick(); };
  BuSettingP2Default->OnClick = [this] { BuSettingP2DefaultClick(); };
  BuSettingP3Apply->OnClick = [this] { BuSettingP3ApplyClick(); };
  BuSettingP3Cancel->OnClick = [this] { BuSettingP3CancelClick(); };
  BuSettingP3Default->OnClick = [this] { BuSettingP3DefaultClick(); };
  // Every field calls the utility-fault change handler, the single handler for edits to any time
  // field.
  for (auto* field : {EdUFShutdownTime, EdBLShutdownTime, EdUPSShutdownGapTime})
    field->OnChange = [this] { EdUFShutdownTimeChange(); };
  // Leaving a field runs its own check, one check per time.
  EdUFShutdownTime->OnExit = [this] { EdUFShutdownTimeExit(); };
  EdBLShutdownTime->OnExit = [this] { EdBLShutdownTimeExit(); };
  EdUPSShutdownGapTime->OnExit = [this] { EdUPSShutdownGapTimeExit(); };
  // Enter confirms a field as leaving it does.
  EdUFShutdownTime->OnKeyPress = [this](char& key) {
    // '\r' is the Enter key.
    if (key == '\r') EdUFShutdownTimeExit();
  };
  EdBLShutdownTime->OnKeyPress = [this](char& key) {
    if (key == '\r') EdBLShutdownTimeExit();
  };
  EdUPSShutdownGapTime->OnKeyPress = [this](char& key) {
    if (key == '\r') EdUPSShutdownGapTimeExit();
  };
}
