// The main window's description: every control with its position, colours
// and fonts, and the window's timers. Positions are left, top, width, height.
#include <string>

#include "framework/tray_icon.h"

#include "monitor/shell/main_form.h"

using framework::Alignment;
using framework::Font;
using framework::Image;
using framework::Label;
using framework::Panel;
using framework::Rgb;
using framework::Shape;
namespace colors = framework::colors;

namespace {

// All text in the window is Arial; a font defaults to regular weight at 11 px.
Font Text(framework::Color color, bool bold = false, int px = 11) { return Font{"Arial", px, bold, color}; }

// The label is first made with its caption and font. It is then placed at left and top, keeping
// the width and height it has at that point, so its size follows the caption and font.
Label* MakeLabel(framework::Container* parent, const char* name, int left, int top, const std::string& caption,
                 const Font& font) {
  auto* l = parent->Make<Label>(name, caption);
  l->SetFont(font);
  l->SetBounds(left, top, l->Width(), l->Height());
  return l;
}

// Centres the caption in a box of the given width; the height is taken from the plain label.
Label* MakeCentredLabel(framework::Container* parent, const char* name, int left, int top, int width,
                        const std::string& caption, const Font& font) {
  auto* l = MakeLabel(parent, name, left, top, caption, font);
  l->SetAlignment(Alignment::Center, width);
  l->SetBounds(left, top, width, l->Height());
  return l;
}

// Every image is placed with explicit bounds; autosize and stretch are set afterwards only where
// needed.
Image* MakeImage(framework::Container* parent, const char* name, int left, int top, int width, int height) {
  auto* i = parent->Make<Image>(name);
  i->SetBounds(left, top, width, height);
  return i;
}

// Segment colours, first to last.
constexpr framework::Color kCapacityColors[11] = {0xD20000, 0xEE1228, 0xFD0011, 0xF94B16, 0xFE7F1D, 0xFEAB00,
                                                  0xFFFC72, 0xFFFC21, 0xD9EA73, 0x35C700, 0x00FF00};
// In the load bar, the first eight segments share one colour and the last three each have their
// own.
constexpr framework::Color kLoadColors[11] = {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
                                              0x00FF00, 0x00FF00, 0xFFFF80, 0xFF8040, 0xFF0000};
// Segment lefts step by 16 or 17 pixels while each segment is 12 wide, which leaves a gap of about
// 4 or 5 pixels between segments.
constexpr int kSegmentLefts[11] = {390, 405, 422, 438, 455, 471, 488, 505, 522, 539, 555};
// Heights grow from 2 to 31, mostly in steps of 3. Every segment is placed so that its bottom sits
// on one baseline. For example, the eleventh capacity segment is 31 high with its top at 127 - 31
// = 96.
constexpr int kSegmentHeights[11] = {2, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31};

}  // namespace

// Builds every control of the main window and stores it in its member, then wires the timers and
// events. CreateBehaviours later reads those members, so each control must be made here.
void TMainForm::CreateControls() {
  SetBorderless(true);
  // The window is 640 by 400, the same size as the frame image Image1 that covers it.
  SetClientSize(640, 400);
  SetPosition(93, 107);
  SetVisibleAtCreate(true);
  // Key preview on, so the window's OnKeyDown, wired at the end, receives key presses.
  SetKeyPreview(true);
  SetColor(colors::Black);

  const Font white = Text(colors::White);
  const Font whiteBold = Text(colors::White, true);
  const Font grey = Text(colors::Grey100);
  const Font bigDigits = Text(colors::White, true, 13);

  // ---- Frame
  Image1 = MakeImage(this, "Image1", 0, 0, 640, 400);
  // Image3 is the title strip. Its mouse down, move and up handlers, wired below, drag the window.
  Image3 = MakeImage(this, "Image3", 36, 0, 537, 20);
  Image8 = MakeImage(this, "Image8", 593, 4, 16, 13);
  // Image9, Image2, Image4 and Image7 are the four tab images. The labels placed over them name
  // the pages, and only the first page's label starts white.
  Image9 = MakeImage(this, "Image9", 51, 23, 77, 13);
  Image2 = MakeImage(this, "Image2", 137, 23, 77, 13);
  Image4 = MakeImage(this, "Image4", 223, 23, 77, 13);
  Image7 = MakeImage(this, "Image7", 307, 23, 77, 13);
  LaPUPSInfo = MakeLabel(this, "LaPUPSInfo", 63, 23, "UPS Info", white);
  LaPUPSControl = MakeLabel(this, "LaPUPSControl", 143, 23, "UPS Control", grey);
  LaPSetting = MakeLabel(this, "LaPSetting", 235, 23, "Setting", grey);
  LaPHelp = MakeLabel(this, "LaPHelp", 335, 23, "Help", grey);

  struct PageLayout {
    Panel** panel;
    const char* name;
    Image** background;
    const char* backgroundName;
    Label** title;
    const char* titleName;
    const char* caption;
    int titleLeft;
  };
  // The four pages share one position and size. Only the title caption and its left offset differ
  // from page to page.
  const PageLayout pages[] = {
      {&PaInfo, "PaInfo", &Image10, "Image10", &LaTitleInfo, "LaTitleInfo", "UPS Information", 24},
      {&PaUPSControl, "PaUPSControl", &Image11, "Image11", &LaTitleControl, "LaTitleControl", "Control UPS", 24},
      {&PaSetting, "PaSetting", &Image12, "Image12", &LaTitleSetting, "LaTitleSetting", "Software Setting", 16},
      {&PaHelp, "PaHelp", &Image13, "Image13", &LaTitleHelp, "LaTitleHelp", "HELP", 32},
  };
  for (const auto& page : pages) {
    auto* panel = Make<Panel>(page.name);
    // Every page panel has these same bounds, and they overlap; switching pages is done by making
    // one panel visible.
    panel->SetBounds(31, 53, 291, 149);
    *page.panel = panel;
    *page.background = MakeImage(panel, page.backgroundName, 0, 0, 292, 150);
    *page.title = MakeLabel(panel, page.titleName, page.titleLeft, 124, page.caption, white);
    // This compares the address of the member being filled, so only PaInfo starts visible.
    panel->SetVisible(page.panel == &PaInfo);
  }

  // Settings sub-pages, chosen with the speed buttons of one group.
  const char* subPages[] = {"PaSettingP1", "PaSettingP2", "PaSettingP3"};
  const char* corners[] = {"Image25", "Image24", "Image23"};
  Panel** subPanels[] = {&PaSettingP1, &PaSettingP2, &PaSettingP3};
  Image** cornerImages[] = {&Image25, &Image24, &Image23};
  const char* buttons[] = {"SBSettingP1", "SBSettingP2", "SBSettingP3"};
  const char* buttonCaptions[] = {"Link & Power", "Alarms", "Times"};
  framework::SpeedButton** speedButtons[] = {&SBSettingP1, &SBSettingP2, &SBSettingP3};
  for (int i = 0; i < 3; ++i) {
    // All three buttons are in group 1, so only one of them is down at a time.
    auto* b = PaSetting->Make<framework::SpeedButton>(buttons[i], 1);
    // The buttons are stacked 24 pixels apart, with tops at 44, 68 and 92.
    b->SetBounds(14, 44 + i * 24, 82, 20);
    b->SetCaption(buttonCaptions[i]);
    b->SetFont(Text(colors::Grey100));
    *speedButtons[i] = b;
  }
  // The first button starts down, which matches the first sub-page being the only visible one.
  SBSettingP1->SetDown(true);
  // 187 wide, to the panel's right edge, where the page background is the
  // same flat grey: the captions of the right-hand circles ("Com3", "NO")
  // need those three pixels in Arial 11 and would otherwise be cut.
  for (int i = 0; i < 3; ++i) {
    auto* p = PaSetting->Make<Panel>(subPages[i]);
    p->SetBounds(104, 44, 187, 104);
    p->SetColor(colors::PageGrey);
    // Only PaSettingP1 starts visible, matching SBSettingP1 being down.
    p->SetVisible(i == 0);
    *subPanels[i] = p;
    *cornerImages[i] = MakeImage(p, corners[i], 0, 73, 49, 33);
  }
  // Runs after the three sub-panels are made and stored in their members.
  CreateSettingsPageControls();

  // ---- Status area
  Label2 = MakeLabel(this, "Label2", 40, 219, "UPS Mode", whiteBold);
  Label6 = MakeLabel(this, "Label6", 130, 219, "UPS Status", whiteBold);
  Label7 = MakeLabel(this, "Label7", 39, 285, "Batt Status", whiteBold);
  Label8 = MakeLabel(this, "Label8", 133, 285, "AC Status", whiteBold);
  ImUpsMode = MakeImage(this, "ImUpsMode", 53, 238, 26, 26);
  ImUpsStatus = MakeImage(this, "ImUpsStatus", 146, 238, 26, 26);
  ImBatteryStatus = MakeImage(this, "ImBatteryStatus", 53, 304, 26, 26);
  ImACStatus = MakeImage(this, "ImACStatus", 146, 304, 26, 26);
  // The indicator images start hidden. ResetIndicators, called during start-up, shows them with
  // their first pictures.
  for (auto* slot : {ImUpsMode, ImUpsStatus, ImBatteryStatus, ImACStatus}) slot->Hide();
  LaUpsMode = MakeCentredLabel(this, "LaUpsMode", 40, 262, 55, "Normal", white);
  LaUpsStatus = MakeCentredLabel(this, "LaUpsStatus", 132, 262, 55, "Normal", white);
  LaBatteryStatus = MakeCentredLabel(this, "LaBatteryStatus", 40, 328, 55, "Normal", white);
  LaACStatus = MakeCentredLabel(this, "LaACStatus", 132, 328, 55, "Normal", white);
  ImBlockDia = MakeImage(this, "ImBlockDia", 266, 230, 343, 150);
  Image19 = MakeImage(this, "Image19", 276, 290, 24, 20);
  Image20 = MakeImage(this, "Image20", 580, 290, 24, 20);
  Image21 = MakeImage(this, "Image21", 570, 244, 30, 16);
  for (auto* i : {Image19, Image20, Image21}) i->SetAutoSize(true);
  // Eleven capacity segments (SHBC1 to SHBC11) and eleven load segments (SHUOL1 to SHUOL11) share
  // the same lefts and heights. Their baselines are at 127 and 174. All start hidden.
  for (int i = 0; i < 11; ++i) {
    auto* bc = Make<Shape>("SHBC" + std::to_string(i + 1));
    bc->SetBounds(kSegmentLefts[i], 127 - kSegmentHeights[i], 12, kSegmentHeights[i]);
    bc->SetBrushColor(kCapacityColors[i]);
    bc->SetPenColor(colors::Silver);
    bc->Hide();
    SHBC[i] = bc;
    auto* ol = Make<Shape>("SHUOL" + std::to_string(i + 1));
    ol->SetBounds(kSegmentLefts[i], 174 - kSegmentHeights[i], 12, kSegmentHeights[i]);
    ol->SetBrushColor(kLoadColors[i]);
    // Only the first load segment gets a Lime outline; every other segment has a Silver outline.
    ol->SetPenColor(i == 0 ? colors::Lime : colors::Silver);
    ol->Hide();
    SHUOL[i] = ol;
  }
  // Label4 holds the capacity value and Label5 holds the load value. Each starts at "0", with a
  // "%" label just to its right.
  Label4 = MakeLabel(this, "Label4", 571, 115, "0", bigDigits);
  Label44 = MakeLabel(this, "Label44", 592, 115, "%", bigDigits);
  Label5 = MakeLabel(this, "Label5", 571, 162, "0", bigDigits);
  Label45 = MakeLabel(this, "Label45", 592, 162, "%", bigDigits);
  Image5 = MakeImage(this, "Image5", 54, 361, 102, 8);
  // Stretch is on so that whatever picture is shown fills the 102 by 8 link bar.
  Image5->SetStretch(true);
  // Starts as "UPS Disconnect", which matches the refresh cycle's LinkWasDown starting true.
  LaUPSConnect = MakeLabel(this, "LaUPSConnect", 64, 368, "UPS Disconnect", whiteBold);
  Image18 = MakeImage(this, "Image18", 489, 348, 120, 29);
  LaBTimeHour = MakeLabel(this, "LaBTimeHour", 539, 359, "00", bigDigits);
  LaBTimeMin = MakeLabel(this, "LaBTimeMin", 563, 359, "02", bigDigits);
  LaBTimeSec = MakeLabel(this, "LaBTimeSec", 587, 359, "00", bigDigits);
  // The beeper image sits on the UPS Control page, although it is made before that page's other
  // controls.
  ImUPSBeeper = MakeImage(PaUPSControl, "ImUPSBeeper", 268, 6, 16, 16);
  ImUPSBeeper->SetTransparent(true);
  // Until the first connection shows the beeper off picture: a quiet speaker.
  ImUPSBeeper->SetPicture(framework::Picture::FromCharMap(
      {
          "................",
          "................",
          "......#.........",
          ".....##.........",
          "....#o#.........",
          ".###oo#.........",
          ".#oooo#.........",
          ".#oooo#.........",
          ".#oooo#.........",
          ".#oooo#.........",
          ".###oo#.........",
          "....#o#.........",
          ".....##.........",
          "......#.........",
          "................",
          "................",
      },
      {{'#', 0x646464}, {'o', 0xA0A0A0}}));
  // Starts disabled, as do ShUPSTA and LaUPSBeeper; EnableBeeperControl turns all three on
  // together.
  ImUPSBeeper->SetEnabled(false);
  // In the free end of the title bar; shown only while the network server runs.
  LaNetClients = MakeLabel(this, "LaNetClients", 300, 9, "Network: 0 clients", Text(colors::Grey100, false, 11));
  // Right-aligned in a 280-pixel box that starts at 300, so the text ends at 580. That is just
  // left of Image8, which starts at 593.
  LaNetClients->SetAlignment(Alignment::Right, 280);
  LaNetClients->SetBounds(300, 9, 280, LaNetClients->Height());
  LaNetClients->Hide();
  // Edit1 is a hidden 25 by 22 field that is handed to the close-apps cycle.
  Edit1 = Make<framework::Edit>("Edit1");
  Edit1->SetBounds(4, 4, 25, 22);
  Edit1->Hide();

  // ---- "UPS Info" page
  struct InfoRow {
    const char* caption;
    int captionLeft, captionTop;
    framework::Label** value;
    const char* valueName;
    int valueLeft, valueTop;
    const char* design;
    const char* unit;
    int unitLeft, unitTop;
  };
  // In each row, the value label's design text is a run of underscores, which the refresh cycle
  // later replaces. Only the four rated values have a unit label.
  const InfoRow info[] = {
      {"Manufacturer :", 113, 12, &LaManufa, "LaManufa", 188, 12, "_______________", nullptr, 0, 0},
      {"Model Name :", 120, 27, &LaMode, "LaMode", 188, 28, "__________", nullptr, 0, 0},
      {"Version :", 140, 43, &LaVersion, "LaVersion", 188, 44, "__________", nullptr, 0, 0},
      {"UPS Type :", 131, 59, &LaUPSType, "LaUPSType", 188, 60, "_______", nullptr, 0, 0},
      {"Rated Output Frequency :", 109, 81, &LaRFreq, "LaRFreq", 237, 81, "__._", "Hz", 268, 83},
      {"Rated Output Voltage :", 124, 97, &LaRVolt, "LaRVolt", 237, 97, "___._", "Vac", 268, 99},
      {"Rated Output Current :", 125, 113, &LaRCurr, "LaRCurr", 237, 113, "___", "A", 268, 115},
      {"Rated Battery Voltage :", 121, 128, &LaRBattV, "LaRBattV", 237, 129, "__._", "Vdc", 267, 131},
  };
  for (const auto& row : info) {
    // The caption label's name is built from the value name minus its first two characters. For
    // example, "LaManufa" gives "LaCaptionManufa". This relies on every value name having at least
    // two characters.
    MakeLabel(PaInfo, (std::string("LaCaption") + (row.valueName + 2)).c_str(), row.captionLeft, row.captionTop,
              row.caption, grey);
    *row.value = MakeLabel(PaInfo, row.valueName, row.valueLeft, row.valueTop, row.design, grey);
    // A row with a null unit gets no unit label.
    if (row.unit)
      MakeLabel(PaInfo, (std::string("LaUnit") + (row.valueName + 2)).c_str(), row.unitLeft, row.unitTop, row.unit,
                grey);
  }
  Bevel3 = PaInfo->Make<framework::Bevel>("Bevel3");
  Bevel3->SetBounds(88, 75, 203, 4);

  // ---- "UPS Control" page
  LaUPSBeeper = MakeLabel(PaUPSControl, "LaUPSBeeper", 184, 7, "Beeper ON/OFF", grey);
  LaUPSBeeper->SetEnabled(false);
  // ShUPSTA is the round beeper button. Its white brush is the unlocked colour, which
  // TiButtonLockerTick restores once the lock ends.
  ShUPSTA = PaUPSControl->Make<Shape>("ShUPSTA", framework::ShapeKind::Circle);
  ShUPSTA->SetBounds(168, 9, 10, 10);
  ShUPSTA->SetPenColor(colors::Grey100);
  ShUPSTA->SetBrushColor(colors::White);
  ShUPSTA->SetEnabled(false);
  // Raised above the page controls made after it, so those cannot cover the beeper image.
  ImUPSBeeper->BringToFront();
  Bevel10 = PaUPSControl->Make<framework::Bevel>("Bevel10");
  Bevel10->SetBounds(121, 26, 169, 2);
  Label10 = MakeLabel(PaUPSControl, "Label10", 148, 36, "Battery Test Option", Text(colors::Grey100, false, 12));
  const Font radioFont = Text(colors::Grey100);
  // The three radio buttons share font and colour and differ only in name, caption and bounds.
  auto radio = [&](const char* name, const char* caption, int left, int top, int width, int height) {
    auto* r = PaUPSControl->Make<framework::RadioButton>(name, caption);
    r->SetBounds(left, top, width, height);
    r->SetFont(radioFont);
    r->SetColor(colors::PageGrey);
    return r;
  };
  RBTest10 = radio("RBTest10", "Test 10 Sec", 108, 59, 81, 17);
  RBTestN = radio("RBTestN", "Test", 108, 76, 41, 17);
  // The minutes field starts at "1", the lowest value CheckMinutes accepts.
  EdTN = PaUPSControl->Make<framework::Edit>("EdTN", "1");
  EdTN->SetBounds(155, 78, 26, 13);
  EdTN->SetBorderless(true);
  EdTN->SetColor(colors::MenuColor);
  EdTN->SetFont(Text(colors::Black));
  Label26 = MakeLabel(PaUPSControl, "Label26", 188, 78, "Min", grey);
  RBTestL = radio("RBTestL", "Test Until Battery Low", 108, 93, 129, 17);
  auto button = [&](const char* name, const char* caption, int top) {
    auto* b = PaUPSControl->Make<framework::Button>(name, caption);
    b->SetBounds(242, top, 45, 17);
    b->SetFont(Text(colors::Black));
    // Both buttons start disabled. ChooseTest enables Run, and Run enables Stop.
    b->SetEnabled(false);
    return b;
  };
  BuBatteryTestRun = button("BuBatteryTestRun", "Run", 64);
  BuBatteryTestStop = button("BuBatteryTestStop", "Stop", 89);
  Bevel8 = PaUPSControl->Make<framework::Bevel>("Bevel8");
  Bevel8->SetBounds(103, 125, 187, 2);
  Label36 = MakeLabel(PaUPSControl, "Label36", 158, 129, "Elapsed Time", grey);
  // Starts with the same "00:00:00" caption that Run writes when a test begins.
  LaTestingTime = MakeLabel(PaUPSControl, "LaTestingTime", 226, 130, "00:00:00", grey);

  // ---- "Help" page: the links lie over an empty picture that catches the
  // mouse around them.
  Image26 = MakeImage(PaHelp, "Image26", 140, 4, 125, 81);
  LaViewHelp = MakeLabel(PaHelp, "LaViewHelp", 164, 16, "Content and Index", grey);
  LaAbout = MakeLabel(PaHelp, "LaAbout", 164, 36, "About", grey);
  LaViewFile = MakeLabel(PaHelp, "LaViewFile", 164, 56, "Saved Files List", grey);
  // Hit testing is on so the links themselves receive clicks and mouse moves.
  for (auto* link : {LaViewHelp, LaAbout, LaViewFile}) link->SetHitTest(true);
  Image14 = MakeImage(PaHelp, "Image14", 68, 24, 13, 17);

  // ---- Notification area: the icon is part of this description.
  TrayIcon1 = std::make_unique<framework::TrayIcon>(this, "TrayIcon1");
  // The tray icon is drawn from a 16 by 16 character map, with colours given only for the three
  // characters listed.
  TrayIcon1->SetIcon(framework::Picture::FromCharMap(
      {
          "................",
          "...##########...",
          "..#oooooooooo#..",
          "..#o########o#..",
          "..#o#gggggg#o#..",
          "..#o#gggggg#o#..",
          "..#o#g####g#o#..",
          "..#o#gggggg#o#..",
          "..#o########o#..",
          "..#oooooooooo#..",
          "..#oo#oo#oo#o#..",
          "..#oooooooooo#..",
          "..#oooooooooo#..",
          "...##########...",
          "....#......#....",
          "................",
      },
      {{'#', 0x1C2430}, {'o', 0x3A4A5E}, {'g', 0x35C700}}));
  TrayIcon1->SetVisible(true);
  // Each menu item is wired to its handler as it is added.
  PopupMenu1 = std::make_unique<framework::PopupMenu>(this, "PopupMenu1");
  PopupMenu1->Add("SavedFilesList1", "Saved Files List").OnClick = [this] { SavedFilesList1Click(); };
  PopupMenu1->Add("Restore1", "Restore").OnClick = [this] { Restore1Click(); };
  PopupMenu1->Add("Minimize1", "Minimize").OnClick = [this] { Minimize1Click(); };
  PopupMenu1->Add("Close1", "Exit").OnClick = [this] { Close1Click(); };

  // ---- Timers
  TiInit = MakeTimer("TiInit", 100, true);
  // TiGuage is the refresh tick, running twice a second.
  TiGuage = MakeTimer("TiGuage", 500, false);
  TiIconAnim = MakeTimer("TiIconAnim", 500, false);
  TiLinkAnim = MakeTimer("TiLinkAnim", 50, false);
  TiBackupTester = MakeTimer("TiBackupTester", 500, false);
  // TiButtonLocker starts enabled at 1000 ms and counts down the beeper lock.
  TiButtonLocker = MakeTimer("TiButtonLocker", 1000, true);
  // The two shutdown countdown timers tick every 330 ms.
  TiUPFault = MakeTimer("TiUPFault", 330, false);
  TiBatteryLow = MakeTimer("TiBatteryLow", 330, false);
  TiCloseApps = MakeTimer("TiCloseApps", 2000, false);
  TiCloseKeyStroke = MakeTimer("TiCloseKeyStroke", 3000, false);
  TiTerm = MakeTimer("TiTerm", 1000, false);
  TiCloseDelay = MakeTimer("TiCloseDelay", 1000, false);
  TiEnableForm = MakeTimer("TiEnableForm", 1000, false);
  TiNetServe = MakeTimer("TiNetServe", 500, false);
  TiInit->SetOnTimer([this] { TiInitTimer(); });
  TiGuage->SetOnTimer([this] { TiGuageTimer(); });
  TiIconAnim->SetOnTimer([this] { TiIconAnimTimer(); });
  TiLinkAnim->SetOnTimer([this] { TiLinkAnimTimer(); });
  TiBackupTester->SetOnTimer([this] { TiBackupTesterTimer(); });
  TiButtonLocker->SetOnTimer([this] { TiButtonLockerTimer(); });
  // TiEnableForm is wired with the event handlers further down, not in this block.
  TiCloseDelay->SetOnTimer([this] { TiCloseDelayTimer(); });
  TiNetServe->SetOnTimer([this] { TiNetServeTimer(); });
  TiCloseApps->SetOnTimer([this] { TiCloseAppsTimer(); });
  TiUPFault->SetOnTimer([this] { TiUPFaultTimer(); });
  TiBatteryLow->SetOnTimer([this] { TiBatteryLowTimer(); });
  TiTerm->SetOnTimer([this] { TiTermTimer(); });
  TiCloseKeyStroke->SetOnTimer([this] { TiCloseKeyStrokeTimer(); });

  // ---- Event handlers
  Image9->OnClick = [this] { Image9Click(); };
  Image2->OnClick = [this] { Image2Click(); };
  Image4->OnClick = [this] { Image4Click(); };
  Image7->OnClick = [this] { Image7Click(); };
  Image14->OnDblClick = [this] { Image14DblClick(); };
  // The mouse down, move and up handlers on the title strip pass only the coordinates on; the up
  // handler also passes the mouse button.
  Image3->OnMouseDown = [this](framework::MouseButton, framework::ShiftState, int x, int y) { Image3MouseDown(x, y); };
  Image3->OnMouseMove = [this](framework::ShiftState, int x, int y) { Image3MouseMove(x, y); };
  Image3->OnMouseUp = [this](framework::MouseButton b, framework::ShiftState, int x, int y) { Image3MouseUp(b, x, y); };
  Image8->OnClick = [this] { Image8Click(); };
  TrayIcon1->OnRestore = [this] { TrayIcon1Restore(); };
  TrayIcon1->OnRightClick = [this](int x, int y) { TrayIcon1MouseUp(x, y); };
  OnKeyDown = [this](int key, framework::ShiftState shift) { FormKeyDown(key, shift); };
  TiEnableForm->SetOnTimer([this] { TiEnableFormTimer(); });
  LaViewHelp->OnClick = [this] { LaViewHelpClick(); };
  LaAbout->OnClick = [this] { LaAboutClick(); };
  LaViewFile->OnClick = [this] { LaViewFileClick(); };
  LaViewHelp->OnMouseMove = [this](framework::ShiftState, int, int) { LaViewHelpMouseMove(); };
  LaAbout->OnMouseMove = [this](framework::ShiftState, int, int) { LaAboutMouseMove(); };
  LaViewFile->OnMouseMove = [this](framework::ShiftState, int, int) { LaViewFileMouseMove(); };
  Image26->OnMouseMove = [this](framework::ShiftState, int, int) { Image26MouseMove(); };
  // All three radio buttons share one click handler.
  for (auto* radio : {RBTest10, RBTestN, RBTestL}) radio->OnClick = [this] { RBTest10Click(); };
  EdTN->OnExit = [this] { EdTNExit(); };
  // The key is passed by reference, so the handler receives the pressed character itself.
  EdTN->OnKeyPress = [this](char& key) { EdTNKeyPress(key); };
  BuBatteryTestRun->OnClick = [this] { BuBatteryTestRunClick(); };
  BuBatteryTestStop->OnClick = [this] { BuBatteryTestStopClick(); };
  ShUPSTA->OnMouseDown = [this](framework::MouseButton, framework::ShiftState, int, int) { ShUPSTAMouseDown(); };
  ShUPSTA->OnMouseUp = [this](framework::MouseButton, framework::ShiftState, int, int) { ShUPSTAMouseUp(); };
}
