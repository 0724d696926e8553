// The main window's skin: background, page panel, settings corner, countdown
// frame, link light and beeper pictures.
#include <cmath>

#include "tools/artwork/art.h"

namespace art {

namespace {

using namespace layout;

// The meter panel's screen.
const QColor kScreenTop{22, 27, 35}, kScreenBottom{15, 18, 24};

void Body(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(0, 400, pal::FrameTop, pal::FrameBottom));
  p.drawPath(Rounded(QRectF(0, 0, 640, 400), 25));
  // Fine horizontal grain, so the large surfaces read as brushed metal.
  for (int y = 22; y < 400; y += 2) p.fillRect(QRect(0, y, 640, 1), QColor(255, 255, 255, 5));
  // Light catches the upper rim; the lower rim falls into shadow.
  QLinearGradient rim(0, 0, 0, 400);
  rim.setColorAt(0, pal::EdgeLight);
  rim.setColorAt(0.5, QColor(70, 82, 100));
  rim.setColorAt(1, QColor(12, 14, 18));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(rim), 1.2));
  p.drawPath(Rounded(QRectF(1, 1, 638, 398), 24));
}

void TitleBar(QPainter& p) {
  p.save();
  p.setClipPath(Rounded(QRectF(0, 0, 640, 400), 25));
  p.fillRect(QRectF(0, 0, 640, 20), Vertical(0, 20, QColor(82, 97, 120), QColor(46, 56, 72)));
  p.fillRect(QRectF(0, 0, 640, 1), QColor(140, 156, 178));
  p.fillRect(QRectF(0, 20, 640, 1), pal::EdgeDark);
  p.fillRect(QRectF(0, 21, 640, 1), QColor(72, 86, 106));
  p.restore();
  Shield(p, QRectF(44, 2.5, 13, 15.5));
  Text(p, 62, 2, "Mainsguard", Font(13, true), Qt::white);
  const int nameWidth = QFontMetrics(Font(13, true)).horizontalAdvance("Mainsguard");
  Text(p, 62 + nameWidth + 7, 5, "UPS POWER MONITOR", Font(9, true, 1.2), pal::Caption);
  MinimizeMark(p, QRectF(593, 4, 16, 13));
}

void Tabs(QPainter& p) {
  Recess(p, QRectF(47, 21.5, 341, 17), 6, QColor(14, 17, 23));
  for (int left : kTabLefts) {
    const QRectF tab(left + 0.5, kTabTop, kTabWidth - 1, kTabHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(84, 99, 120));
    p.drawPath(Rounded(tab, 4));
    p.setBrush(Vertical(tab.top(), tab.bottom(), QColor(44, 53, 67), QColor(22, 27, 35)));
    p.drawPath(Rounded(tab.adjusted(0, 1, 0, 0), 4));
  }
}

void Meters(QPainter& p) {
  const QRectF screen(332, 51, 282, 154);
  Recess(p, screen, 6, kScreenBottom);
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(screen.top(), screen.bottom(), kScreenTop, kScreenBottom));
  p.drawPath(Rounded(screen.adjusted(1, 1, -1, -1), 5));

  // Header, with a faint mains wave on its right.
  Text(p, 344, 59, "POWER READINGS", Font(10, true, 1.5), pal::Caption);
  QPainterPath wave;
  wave.moveTo(486, 66);
  for (int i = 0; i < 4; ++i) {
    const qreal x = 486 + i * 30, dy = i % 2 ? 6 : -6;
    wave.cubicTo(x + 10, 66 + dy * 1.3, x + 20, 66 + dy * 1.3, x + 30, 66);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(64, 206, 112, 40), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
  p.setPen(QPen(QColor(64, 206, 112, 150), 1.3, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
  p.fillRect(QRectF(344, 75, 260, 1), QColor(44, 53, 66));
  p.fillRect(QRectF(344, 76, 260, 1), QColor(8, 10, 13));

  struct Ramp {
    int bottom;
    const char* heading;
  };
  const Ramp ramps[] = {{kCapacityBottom, "BATTERY CAPACITY"}, {kLoadBottom, "OUTPUT LOAD"}};
  for (const auto& ramp : ramps) {
    // Empty segment wells under the program's segments.
    for (int i = 0; i < 11; ++i) {
      const QRectF well(kSegmentLefts[i], ramp.bottom - kSegmentHeights[i], kSegmentWidth, kSegmentHeights[i]);
      p.setPen(QPen(QColor(50, 59, 73), 1));
      p.setBrush(QColor(28, 34, 44));
      p.drawRect(well.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    Text(p, 362, ramp.bottom - 31, ramp.heading, Font(9, true, 1), QColor(196, 208, 224));
    // Scale under the ramp: 0, 50 and 100 percent.
    p.fillRect(QRectF(kSegmentLefts[0], ramp.bottom + 1, kSegmentLefts[10] + kSegmentWidth - kSegmentLefts[0], 1),
               QColor(70, 82, 100));
    const QFont scale = Font(8);
    const struct {
      int segment;
      const char* label;
    } marks[] = {{0, "0"}, {5, "50"}, {10, "100"}};
    for (const auto& m : marks) {
      const qreal x = kSegmentLefts[m.segment] + kSegmentWidth / 2.0;
      p.fillRect(QRectF(x - 0.5, ramp.bottom + 2, 1, 2), QColor(100, 114, 134));
      CentredText(p, QRectF(x - 12, ramp.bottom + 3, 24, 10), m.label, scale, QColor(118, 132, 152));
    }
    // The value read-out (the program writes the number and "%" here).
    Recess(p, QRectF(568, ramp.bottom - 16, 44, 21), 3, QColor(8, 10, 14));
  }
  // Glyphs in front of the headings: a battery and a plug.
  p.setPen(QPen(pal::Green, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(344.5, 97.5, 12, 7));
  p.fillRect(QRectF(357, 99.5, 1.5, 3), pal::Green);
  p.fillRect(QRectF(346, 99, 7, 4), pal::Green);
  p.setPen(Qt::NoPen);
  p.setBrush(pal::Amber);
  p.drawRect(QRectF(347, 143, 1.5, 3));
  p.drawRect(QRectF(351.5, 143, 1.5, 3));
  p.drawRoundedRect(QRectF(345.5, 146, 9, 4.5), 1.2, 1.2);
  p.drawRect(QRectF(349.25, 150.5, 1.5, 2.5));
}

void StatusArea(QPainter& p) {
  Recess(p, QRectF(22, 209, 182, 139), 6, QColor(12, 15, 20));
  // Four cells: centres under the icon slots, headings on top, state text below.
  const QRectF cells[] = {{26, 213, 82, 64}, {116, 213, 84, 64}, {26, 280, 82, 64}, {116, 280, 84, 64}};
  for (const auto& c : cells) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 46, 58));
    p.drawPath(Rounded(c, 4));
    p.setBrush(pal::Cell);
    p.drawPath(Rounded(c.adjusted(0, 1, 0, 0), 4));
    // Heading band.
    p.setBrush(Vertical(c.top(), c.top() + 18, QColor(48, 58, 74), QColor(34, 41, 53)));
    QPainterPath band;
    band.addRoundedRect(QRectF(c.left(), c.top() + 1, c.width(), 19), 4, 4);
    QPainterPath cut;
    cut.addRect(QRectF(c.left(), c.top() + 17, c.width(), 4));
    p.drawPath(band.subtracted(cut));
    p.fillRect(QRectF(c.left(), c.top() + 17, c.width(), 1), QColor(10, 12, 16));
  }
  // Key to the diagram's colours, between the cells and the diagram.
  Recess(p, QRectF(208, 230, 52, 116), 4, QColor(14, 17, 23));
  Text(p, 213, 235, "PATH", Font(9, true, 1), pal::Caption);
  const struct {
    QColor color;
    const char* name;
    bool dashed;
  } keys[] = {{pal::Green, "Mains", false},
              {pal::AvrPath, "AVR", false},
              {pal::BatteryPath, "Battery", false},
              {pal::Idle.lighter(130), "Idle", false},
              {pal::Red, "Failed", true}};
  int y = 256;
  for (const auto& k : keys) {
    QPen pen(k.color, 3, Qt::SolidLine, Qt::FlatCap);
    if (k.dashed) pen.setDashPattern({1.2, 0.8});
    p.setPen(pen);
    p.drawLine(QPointF(213, y + 6), QPointF(223, y + 6));
    Text(p, 227, y, k.name, Font(9), QColor(200, 210, 224));
    y += 18;
  }
}

void LinkArea(QPainter& p) {
  Recess(p, QRectF(22, 352, 182, 38), 6, QColor(12, 15, 20));
  // The socket the link light is painted into.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 48, 60));
  p.drawRoundedRect(QRectF(51, 358, 108, 13), 3, 3);
  p.fillRect(QRectF(53, 360, 104, 10), QColor(4, 6, 8));
  Text(p, 168, 357, "LINK", Font(9, true, 1.2), pal::Caption);
  // A serial plug: the link to the UPS.
  p.setPen(QPen(pal::Caption, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(172.5, 371.5, 16, 8), 2, 2);
  for (int i = 0; i < 4; ++i) p.fillRect(QRectF(175 + i * 3, 374, 1.5, 1.5), pal::Caption);
  p.fillRect(QRectF(188, 375, 8, 1.2), pal::Caption);
}

void DiagramBezel(QPainter& p) { Recess(p, QRectF(kDiagram).adjusted(-2, -2, 2, 2), 4, pal::DiagramBottom); }

// The page background shared by all four pages: a sidebar on the left, the
// controls' own flat grey on the right, and a dark plate for the white title.
QImage Panel() {
  QImage image = Canvas(292, 150, pal::Page);
  QPainter p(&image);
  Smooth(p);
  p.fillRect(QRectF(0, 0, 101, 150), Vertical(0, 150, QColor(228, 232, 238), QColor(198, 205, 215)));
  p.fillRect(QRectF(101, 0, 1, 150), QColor(178, 184, 193));
  p.fillRect(QRectF(102, 0, 1, 150), QColor(236, 236, 236));
  p.fillRect(QRectF(0, 0, 292, 1), QColor(248, 248, 248));
  p.fillRect(QRectF(0, 0, 1, 150), QColor(248, 248, 248));

  // A UPS tower at the top of the sidebar (the settings page's buttons sit below it).
  const QRectF tower(39, 6, 22, 32);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawRoundedRect(tower.translated(1.5, 1.5), 3, 3);
  p.setBrush(Vertical(tower.top(), tower.bottom(), QColor(84, 96, 116), QColor(36, 42, 52)));
  p.drawRoundedRect(tower, 3, 3);
  p.fillRect(QRectF(42, 10, 16, 8), QColor(30, 110, 80));
  p.fillRect(QRectF(43, 11, 14, 6), QColor(110, 226, 160));
  p.setBrush(pal::Green);
  p.drawEllipse(QPointF(45, 23), 1.6, 1.6);
  p.setBrush(pal::Amber);
  p.drawEllipse(QPointF(50, 23), 1.6, 1.6);
  for (int i = 0; i < 3; ++i) p.fillRect(QRectF(42, 28 + i * 2.5, 16, 1), QColor(24, 28, 34));

  // The product mark, faint, in the sidebar's free space.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 60, 90, 16));
  p.drawPath(ShieldPath(QRectF(22, 48, 56, 64), true));

  // Title plate.
  QPainterPath plate;
  plate.moveTo(0, 118);
  plate.lineTo(104, 118);
  plate.quadTo(110, 118, 110, 124);
  plate.lineTo(110, 150);
  plate.lineTo(0, 150);
  plate.closeSubpath();
  p.setBrush(Vertical(118, 150, QColor(58, 70, 88), QColor(30, 36, 46)));
  p.drawPath(plate);
  p.fillRect(QRectF(0, 118, 104, 2), pal::Green);
  return image;
}

// The left end of the settings sub-pages' button tray; it fades into the page on its right.
QImage PanelCorner() {
  QImage image = Canvas(49, 33, pal::Page);
  QPainter p(&image);
  Smooth(p);
  const QRectF tray(3, 3, 70, 26);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(236, 236, 236));
  p.drawRoundedRect(tray.translated(0, 1), 6, 6);
  p.setBrush(QColor(170, 172, 176));
  p.drawRoundedRect(tray, 6, 6);
  p.setBrush(Vertical(tray.top(), tray.bottom(), QColor(196, 198, 202), QColor(208, 209, 212)));
  p.drawRoundedRect(tray.adjusted(1, 1, 0, 0), 5, 5);
  p.fillRect(QRectF(4, 15, 3, 3), pal::Green);
  QLinearGradient fade(22, 0, 48, 0);
  QColor clear = pal::Page;
  clear.setAlpha(0);
  fade.setColorAt(0, clear);
  fade.setColorAt(1, pal::Page);
  p.fillRect(QRectF(22, 0, 27, 33), fade);
  return image;
}

// The countdown clock. The program writes hh, mm and ss at x 50, 74 and 98, top 11.
QImage Countdown() {
  QImage image = Canvas(kTimer.width(), kTimer.height());
  QPainter p(&image);
  Smooth(p);
  DiagramBackground(p, QRect(kTimer.topLeft() - kDiagram.topLeft(), kTimer.size()));
  const QRectF frame(0.5, 0.5, 119, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 82, 100));
  p.drawRoundedRect(frame, 5, 5);
  p.setBrush(Vertical(1, 28, QColor(30, 36, 46), QColor(12, 15, 20)));
  p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 4, 4);
  // Clock face on the left, the caption over the digits.
  const QPointF c(20, 14.5);
  p.setPen(QPen(pal::Amber, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 9, 9);
  p.setPen(QPen(pal::Amber, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(0, -6));
  p.drawLine(c, c + QPointF(4, 2.5));
  CentredText(p, QRectF(46, 1, 70, 10), "SHUTDOWN IN", Font(8, true, 0.8), pal::Amber);
  // Digit wells and the separators between them.
  for (int x : {48, 72, 96}) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(4, 5, 7));
    p.drawRoundedRect(QRectF(x - 1, 11, 20, 16), 2, 2);
    p.setBrush(QColor(52, 62, 78));
    p.drawRect(QRectF(x, 26, 18, 1));
  }
  p.setBrush(QColor(200, 210, 224));
  for (int x : {69, 93}) {
    p.drawRect(QRectF(x, 15, 2, 2));
    p.drawRect(QRectF(x, 21, 2, 2));
  }
  return image;
}

// Link light strip. The program shows a 102-pixel window of it starting at
// 4 x position (0..23), so LEDs of a 4-pixel pitch stand still while the glow
// in the middle of the strip appears to travel from one end of the bar to the other.
QImage LinkStrip(bool lit) {
  QImage image = Canvas(lit ? kLinkStripWidth : kLinkBar.width(), kLinkBar.height(), QColor(4, 6, 8));
  const QColor off = lit ? QColor(18, 48, 28) : QColor(34, 40, 48);
  const QColor on(150, 255, 180);
  const double centre = kLinkStripWidth / 2.0;
  for (int x = 0; x < image.width(); ++x) {
    if (x % 4 == 3) continue;  // the gap between two LEDs
    const double d = (x + 0.5 - centre) / 16.0;
    const double glow = lit ? std::exp(-d * d) : 0.0;
    for (int y = 1; y < 7; ++y) {
      const double rowLight = (y == 2 || y == 3) ? 1.0 : (y == 1 || y == 4) ? 0.85 : 0.7;
      QColor c = Mix(off, on, glow * rowLight);
      if (!lit && (y == 2)) c = c.lighter(115);
      image.setPixelColor(x, y, c);
    }
  }
  return image;
}

// Beeper on and off, drawn on the page colour: the program shows them with
// the lower left pixel's colour as see-through colour.
QImage Beeper(bool on) {
  QImage image = Canvas(16, 16, pal::Page);
  QPainter p(&image);
  Smooth(p);
  const QColor ink(70, 76, 86);
  QPainterPath speaker;
  speaker.moveTo(1.5, 5.5);
  speaker.lineTo(4.5, 5.5);
  speaker.lineTo(8.5, 2);
  speaker.lineTo(8.5, 14);
  speaker.lineTo(4.5, 10.5);
  speaker.lineTo(1.5, 10.5);
  speaker.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(speaker);
  if (on) {
    p.setPen(QPen(QColor(24, 150, 70), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6.5, 5, 5, 6), -50 * 16, 100 * 16);
    p.drawArc(QRectF(5.5, 2.5, 9, 11), -55 * 16, 110 * 16);
  } else {
    p.setPen(QPen(QColor(200, 40, 32), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
    p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
  }
  p.end();
  image.setPixelColor(0, 15, pal::Page);
  return image;
}

}  // namespace

QImage MainFrame() {
  QImage image = Canvas(640, 400);
  QPainter p(&image);
  Smooth(p);
  Body(p);
  TitleBar(p);
  Tabs(p);
  Recess(p, QRectF(kPage).adjusted(-2, -2, 1, 1), 4, pal::Page);
  Meters(p);
  StatusArea(p);
  LinkArea(p);
  DiagramBezel(p);
  return image;
}

void WriteFrame(Writer& out) {
  out.Jpeg("MainFrame.jpg", MainFrame());
  out.Jpeg("Panel1.jpg", Panel());
  out.Jpeg("PanelButtonLeft.jpg", PanelCorner());
  out.Jpeg("Timer.jpg", Countdown());
  out.Bmp("BarLight1.bmp", LinkStrip(true));
  out.Jpeg("Bar1.jpg", LinkStrip(false));
  out.Bmp("Beeper1.bmp", Beeper(true));
  out.Bmp("Beeper2.bmp", Beeper(false));
}

}  // namespace art
