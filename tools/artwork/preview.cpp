// Development aid, not part of the installation: composes the generated
// pictures the way the monitor shows them (frame, page, lamps, bars, link
// light, diagram with its labels and countdown, texts) and writes PNG sheets
// to look at while working on the artwork.
//
//   mg_artwork_preview <pictures folder> <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "tools/artwork/art.h"

namespace {

using namespace art::layout;

// Set once in main before any Load. Load joins it to every file name.
QString g_pictures;

// A file that is missing or won't load only prints a warning and returns a null image. Composition
// goes on, and main's exit code depends only on the saves.
QImage Load(const QString& name) {
  QImage image(g_pictures + "/" + name);
  if (image.isNull()) std::fprintf(stderr, "preview: cannot load %s\n", qPrintable(name));
  return image;
}

// A label as the monitor draws it: its text at the top left of its box.
void Label(QPainter& p, int x, int y, const QString& text, const QColor& color, bool bold = false, int px = 11,
           int centredWidth = 0) {
  // The text is Arial at a pixel size, 11 by default. The box is 400 wide, or centredWidth wide
  // with the text centred in it, and 40 high on one line.
  QFont f("Arial");
  f.setPixelSize(px);
  f.setBold(bold);
  p.setFont(f);
  p.setPen(color);
  const int flags = Qt::AlignTop | Qt::TextSingleLine | (centredWidth ? Qt::AlignHCenter : Qt::AlignLeft);
  p.drawText(QRect(x, y, centredWidth ? centredWidth : 400, 40), flags, text);
}

// One preview scene. icons and texts follow the cell order mode, status, battery, AC, matching the
// headings in MainWindow. capacity and load are percentages. linkPos picks the link strip's
// window. countdown holds the hours, minutes and seconds strings.
struct State {
  const char* name;
  const char* icons[4];  // blink frames painted at the four slots
  const char* texts[4];
  const char* diagram;
  int capacity, load;
  bool connected;
  int linkPos;
  const char* countdown[3];
  int page;  // 0 info, 1 control, 2 setting, 3 help
};

// All coordinates below are relative to the page, because of the translation to kPage's corner.
// The 291 by 149 clip keeps drawing off the frame, and save/restore undoes both for the caller.
// Panel1.jpg goes down first, then the white title at y 124 on its dark plate.
void Page(QPainter& p, int page) {
  p.save();
  p.translate(kPage.topLeft());
  p.setClipRect(QRect(0, 0, 291, 149));
  p.drawImage(0, 0, Load("Panel1.jpg"));
  const QColor grey(100, 100, 100);
  const char* titles[] = {"UPS Information", "Control UPS", "Software Setting", "HELP"};
  const int titleLefts[] = {24, 24, 16, 32};
  Label(p, titleLefts[page], 124, titles[page], Qt::white);
  if (page == 0) {
    const struct {
      int cx, cy;
      const char* caption;
      int vx, vy;
      const char* value;
    } rows[] = {{113, 12, "Manufacturer :", 188, 12, "MEGA POWER"},
                {120, 27, "Model Name :", 188, 28, "MP-1000"},
                {140, 43, "Version :", 188, 44, "2.14"},
                {131, 59, "UPS Type :", 188, 60, "Standby"},
                {109, 81, "Rated Output Frequency :", 237, 81, "50"},
                {124, 97, "Rated Output Voltage :", 237, 97, "230"},
                {125, 113, "Rated Output Current :", 237, 113, "4"},
                {121, 128, "Rated Battery Voltage :", 237, 129, "12"}};
    for (const auto& r : rows) {
      Label(p, r.cx, r.cy, r.caption, grey);
      Label(p, r.vx, r.vy, r.value, grey);
    }
    Label(p, 268, 83, "Hz", grey);
    Label(p, 268, 99, "Vac", grey);
    Label(p, 268, 115, "A", grey);
    Label(p, 267, 131, "Vdc", grey);
    p.fillRect(QRect(88, 75, 203, 1), QColor(128, 128, 128));
    p.fillRect(QRect(88, 76, 203, 1), Qt::white);
  } else if (page == 1) {
    Label(p, 184, 7, "Beeper ON/OFF", grey);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(168, 9, 10, 10));
    // Imitates the see-through colour. After the image is converted to ARGB32, every pixel equal
    // to the lower-left one becomes fully transparent (0), so only the speaker and its mark stay
    // visible.
    QImage beeper = Load("Beeper1.bmp").convertToFormat(QImage::Format_ARGB32);
    const QRgb key = beeper.pixel(0, beeper.height() - 1);
    for (int y = 0; y < beeper.height(); ++y)
      for (int x = 0; x < beeper.width(); ++x)
        if (beeper.pixel(x, y) == key) beeper.setPixel(x, y, 0);
    p.drawImage(268, 6, beeper);
    Label(p, 148, 36, "Battery Test Option", grey, false, 12);
    const char* radios[] = {"Test 10 Sec", "Test", "Test Until Battery Low"};
    const int tops[] = {59, 76, 93}, widths[] = {81, 41, 129};
    for (int i = 0; i < 3; ++i) {
      // Each radio row gets a grey band as wide as its caption (81, 41, 129), then a hollow circle
      // and the text.
      p.fillRect(QRect(108, tops[i], widths[i], 17), QColor(0xD8, 0xD8, 0xD8));
      p.setPen(QColor(128, 128, 128));
      p.setBrush(Qt::white);
      p.drawEllipse(QRect(110, tops[i] + 3, 11, 11));
      Label(p, 126, tops[i] + 2, radios[i], grey);
    }
    p.fillRect(QRect(155, 78, 26, 13), QColor(240, 240, 240));
    Label(p, 157, 78, "1", Qt::black);
    Label(p, 188, 78, "Min", grey);
    for (int y : {64, 89}) {
      p.fillRect(QRect(242, y, 45, 17), QColor(225, 225, 225));
      p.setPen(QColor(160, 160, 160));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(242, y, 44, 16));
    }
    Label(p, 252, 66, "Run", QColor(128, 128, 128));
    Label(p, 251, 91, "Stop", QColor(128, 128, 128));
    p.fillRect(QRect(121, 26, 169, 1), QColor(128, 128, 128));
    p.fillRect(QRect(103, 125, 187, 1), QColor(128, 128, 128));
    Label(p, 158, 129, "Elapsed Time", grey);
    Label(p, 226, 130, "00:00:00", grey);
  } else if (page == 2) {
    const char* buttons[] = {"Link & Power", "Alarms", "Times"};
    for (int i = 0; i < 3; ++i) {
      // The first button is drawn darker to show it as the selected sub-page.
      p.fillRect(QRect(14, 44 + i * 24, 82, 20), i == 0 ? QColor(200, 200, 200) : QColor(235, 235, 235));
      p.setPen(QColor(150, 150, 150));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(14, 44 + i * 24, 81, 19));
      Label(p, 14, 47 + i * 24, buttons[i], grey, false, 11, 82);
    }
    p.fillRect(QRect(104, 44, 184, 104), QColor(0xD8, 0xD8, 0xD8));
    // Only the top 31 of the corner's rows are used, placed at page y 117, at the left end of the
    // button row.
    p.drawImage(104, 44 + 73, Load("PanelButtonLeft.jpg").copy(0, 0, 49, 31));
    Label(p, 108, 44, "Link Port :", grey);
    Label(p, 133, 74, "Save File &", grey);
    Label(p, 109, 86, "Shutdown Windows", grey);
    Label(p, 129, 105, "Shutdown UPS", grey);
    const char* b[] = {"Apply", "Cancel", "Default"};
    for (int i = 0; i < 3; ++i) {
      // The offsets 12, 71 and 131 put the three buttons at page x 116, 175 and 235.
      const int x = 104 + (i == 0 ? 12 : i == 1 ? 71 : 131);
      p.fillRect(QRect(x, 44 + 79, 45, 17), QColor(225, 225, 225));
      p.setPen(QColor(160, 160, 160));
      p.drawRect(QRect(x, 44 + 79, 44, 16));
      Label(p, x, 44 + 81, b[i], QColor(128, 128, 128), false, 11, 45);
    }
  } else {
    Label(p, 164, 16, "Content and Index", grey);
    Label(p, 164, 36, "About", Qt::white);
    Label(p, 164, 56, "Saved Files List", grey);
  }
  p.restore();
}

// Stacks the parts in this order: frame, tab labels (the active tab in white), page, status cells,
// bars and percentages, diagram with its overlays, countdown, link light. The finished window is
// then clipped to the rounded outline.
QImage MainWindow(const State& s) {
  QImage window(640, 400, QImage::Format_RGB32);
  window.fill(Qt::black);
  QPainter p(&window);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.drawImage(0, 0, Load("MainFrame.jpg"));
  const char* tabs[] = {"UPS Info", "UPS Control", "Setting", "Help"};
  const int tabLabels[] = {63, 143, 235, 335};
  for (int i = 0; i < 4; ++i) Label(p, tabLabels[i], 23, tabs[i], i == s.page ? Qt::white : QColor(100, 100, 100));
  Page(p, s.page);

  const char* headings[] = {"UPS Mode", "UPS Status", "Batt Status", "AC Status"};
  const QPoint headingAt[] = {{40, 219}, {130, 219}, {39, 285}, {133, 285}};
  const QPoint textAt[] = {{40, 262}, {132, 262}, {40, 328}, {132, 328}};
  for (int i = 0; i < 4; ++i) {
    Label(p, headingAt[i].x(), headingAt[i].y(), headings[i], Qt::white, true);
    p.drawImage(kIconSlots[i], Load(s.icons[i]));
    Label(p, textAt[i].x(), textAt[i].y(), s.texts[i], Qt::white, false, 11, 55);
  }
  // Bars.
  const QColor capacity[11] = {0xD20000, 0xEE1228, 0xFD0011, 0xF94B16, 0xFE7F1D, 0xFEAB00,
                               0xFFFC72, 0xFFFC21, 0xD9EA73, 0x35C700, 0x00FF00};
  const QColor load[11] = {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
                           0x00FF00, 0x00FF00, 0xFFFF80, 0xFF8040, 0xFF0000};
  // Draws nothing while disconnected. n is the clamped percentage divided by 10, and segments 0..n
  // are drawn inclusive, so 0% still shows segment 0 and 100% shows all 11. For example, 34 gives
  // n 3 (four segments) and 28 gives n 2 (three). firstLime outlines the load bar's first segment
  // in green.
  auto bar = [&](int bottom, int percent, const QColor* colors, bool firstLime) {
    if (!s.connected) return;
    const int n = qBound(0, percent, 100) / 10;
    for (int i = 0; i <= n; ++i) {
      p.setPen(i == 0 && firstLime ? QColor(0, 255, 0) : QColor(192, 192, 192));
      p.setBrush(colors[i]);
      // With a one-pixel pen and no antialiasing, drawRect covers one pixel more in each
      // direction. Subtracting one keeps each segment exactly inside its well.
      p.drawRect(QRect(kSegmentLefts[i], bottom - kSegmentHeights[i], kSegmentWidth - 1, kSegmentHeights[i] - 1));
    }
  };
  bar(kCapacityBottom, s.capacity, capacity, false);
  bar(kLoadBottom, s.load, load, true);
  // While disconnected both readouts show 0, whatever the scene's stored values are.
  Label(p, 571, 115, s.connected ? QString::number(s.capacity) : "0", Qt::white, true, 13);
  Label(p, 592, 115, "%", Qt::white, true, 13);
  Label(p, 571, 162, s.connected ? QString::number(s.load) : "0", Qt::white, true, 13);
  Label(p, 592, 162, "%", Qt::white, true, 13);

  // Diagram, its labels and the countdown.
  p.drawImage(kDiagram.topLeft(), Load(s.diagram));
  p.drawImage(276, 290, Load("IN.jpg"));
  p.drawImage(580, 290, Load("OUT.jpg"));
  p.drawImage(570, 244, Load("BD.jpg"));
  p.drawImage(kTimer.topLeft(), Load("Timer.jpg"));
  // The three fields are 24 pixels apart, the same pitch as the digit wells in Timer.jpg (48, 72,
  // 96).
  Label(p, 539, 359, s.countdown[0], Qt::white, true, 13);
  Label(p, 563, 359, s.countdown[1], Qt::white, true, 13);
  Label(p, 587, 359, s.countdown[2], Qt::white, true, 13);

  // Link light.
  if (s.connected) {
    // Crops a 102 by 8 window starting at linkPos × 4. For example, linkPos 12 starts at x 48 and
    // linkPos 23 at x 92, so changing linkPos moves the glow while the 4-pixel LED pitch stays in
    // place.
    p.drawImage(kLinkBar.topLeft(), Load("BarLight1.bmp").copy(s.linkPos * 4, 0, 102, 8));
    Label(p, 64, 368, "UPS Connected", Qt::white, true);
  } else {
    // This overload fits Bar1.jpg into the kLinkBar rectangle.
    p.drawImage(kLinkBar, Load("Bar1.jpg"));
    Label(p, 56, 368, "UPS Disconnected", Qt::white, true);
  }
  // Ends painting so the finished window can be the source for the masking painter below.
  p.end();
  // The window's rounded outline.
  QImage masked(640, 400, QImage::Format_RGB32);
  masked.fill(QColor(90, 90, 90));
  QPainter m(&masked);
  m.setRenderHint(QPainter::Antialiasing);
  m.setClipPath(art::Rounded(QRectF(0, 0, 640, 400), 25));
  m.drawImage(0, 0, window);
  return masked;
}

// Scales each image by an integer factor with FastTransformation, so single pixels show as solid
// blocks. Every cell is as big as the largest scaled image plus 16 rows for its name, with
// 10-pixel gutters. For example, the 20 icons at 4× on 7 columns give (20 + 6) / 7 = 3 rows.
QImage Sheet(const QStringList& names, int columns, int scale, const QColor& background = QColor(90, 90, 90)) {
  QList<QImage> images;
  int cellW = 0, cellH = 0;
  for (const auto& n : names) {
    QImage i = Load(n);
    i = i.scaled(i.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    images << i;
    cellW = qMax(cellW, i.width());
    cellH = qMax(cellH, i.height() + 16);
  }
  // Rounds up, so a partly filled last row still gets space.
  const int rows = (images.size() + columns - 1) / columns;
  QImage sheet((cellW + 10) * columns + 10, (cellH + 10) * rows + 10, QImage::Format_RGB32);
  sheet.fill(background);
  QPainter p(&sheet);
  for (int i = 0; i < images.size(); ++i) {
    const int x = 10 + (i % columns) * (cellW + 10), y = 10 + (i / columns) * (cellH + 10);
    p.drawImage(x, y + 16, images[i]);
    Label(p, x, y, names[i], Qt::white, false, 11);
  }
  return sheet;
}

}  // namespace

// Needs the pictures folder and the output folder, otherwise it prints usage and returns 2. It
// renders the five scenes, which cover all four pages, and then the four contact sheets.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: mg_artwork_preview <pictures folder> <output folder>\n");
    return 2;
  }
  g_pictures = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  const State states[] = {
      {"main-normal",
       {"1.bmp", "11.bmp", "6.bmp", "13.bmp"},
       {"Normal", "Normal", "Normal", "Normal"},
       "bypass.jpg",
       100,
       34,
       true,
       3,
       {"00", "02", "00"},
       0},
      {"main-battery",
       {"5_1.bmp", "11.bmp", "8_1.bmp", "14_1.bmp"},
       {"Battery", "Normal", "Empty", "Abnormal"},
       "battery.jpg",
       28,
       41,
       true,
       12,
       {"00", "01", "37"},
       1},
      {"main-boost",
       {"2_1.bmp", "9_1.bmp", "6.bmp", "13.bmp"},
       {"Boost", "Testing", "Normal", "Normal"},
       "boost.jpg",
       76,
       88,
       true,
       20,
       {"00", "02", "00"},
       2},
      {"main-disconnected",
       {"3_1.bmp", "10_1.bmp", "6.bmp", "13.bmp"},
       {"Buck", "Fault", "Normal", "Normal"},
       "buck.jpg",
       0,
       0,
       false,
       0,
       {"00", "02", "00"},
       3},
      {"main-test",
       {"5_1.bmp", "12_1.bmp", "6.bmp", "13.bmp"},
       {"Battery", "Shutdown", "Normal", "Normal"},
       "battery_test.jpg",
       64,
       12,
       true,
       23,
       {"48", "00", "00"},
       0},
  };
  bool ok = true;
  // The save comes before "&& ok", so every save still runs after a failure. With "ok &&" first,
  // the remaining saves would be skipped.
  for (const auto& s : states) ok = MainWindow(s).save(out + "/" + s.name + ".png") && ok;
  ok = Sheet({"bypass.jpg", "boost.jpg", "buck.jpg", "battery.jpg", "battery_test.jpg", "Timer.jpg", "IN.jpg",
              "OUT.jpg", "BD.jpg"},
             2, 2)
           .save(out + "/diagrams.png") &&
       ok;
  ok = Sheet({"About.jpg", "ac_fail_1A.jpg", "ac_fail_2A.jpg", "battery_low_1A.jpg", "battery_low_2A.jpg",
              "ac_resurme_1.jpg", "ac_resurme_2.jpg", "batt_recover_1.jpg", "batt_recover_2.jpg", "ups_fail_1a.jpg",
              "ups_fail_2a.jpg"},
             3, 2)
           .save(out + "/dialogs.png") &&
       ok;
  ok = Sheet(
           {"1.bmp",  "2.bmp",    "2_1.bmp", "3.bmp",    "3_1.bmp", "5.bmp", "5_1.bmp", "11.bmp", "9.bmp",  "9_1.bmp",
            "10.bmp", "10_1.bmp", "12.bmp",  "12_1.bmp", "6.bmp",   "8.bmp", "8_1.bmp", "13.bmp", "14.bmp", "14_1.bmp"},
           7, 4)
           .save(out + "/icons.png") &&
       ok;
  ok = Sheet({"Panel1.jpg", "PanelButtonLeft.jpg", "Bar1.jpg", "BarLight1.bmp", "Beeper1.bmp", "Beeper2.bmp"}, 2, 3)
           .save(out + "/parts.png") &&
       ok;
  // Returns 1 when any save failed. Load failures only printed warnings.
  return ok ? 0 : 1;
}
