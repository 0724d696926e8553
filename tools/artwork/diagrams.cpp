// Block diagrams of the UPS power path, one per mode, and the labels the
// program lays over them (IN, OUT and the computer at the output).
//
// Left to right: the mains, the input relay, the bypass route over the AVR
// transformer (boost/buck), the output; below, the battery and the
// inverter/charger joining the output. The lower right corner stays empty for
// the countdown clock.
#include <QFontMetrics>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/artwork/art.h"

namespace art {

namespace {

// These are pixels of the diagram picture, layout::kDiagram's 343 by 150. The main line runs at y
// 68, the bypass 40 pixels above it and the battery line below.
constexpr qreal kMainY = 68;
constexpr qreal kBypassY = 28;
constexpr qreal kBatteryY = 101;
const QRectF kEnclosure(50, 6, 248, 110);
const QRectF kAvr(106, 50, 90, 36);
const QRectF kInverter(138, 90, 78, 22);
const QRectF kBattery(58, 92, 50, 20);
const QPointF kRelayPivot(64, kMainY), kRelayContact(80, kMainY);
// The bypass and the AVR input leave the main line at kSplitX and meet again at kJoinX. The
// inverter line rises at kInverterJoinX, right of the join, so the output beyond it carries either
// route.
constexpr qreal kSplitX = 92, kJoinX = 212, kInverterJoinX = 250;

// Idle draws a plain grey wire, Live a coloured one with a halo and arrows, and Dead a dashed red
// one.
enum class Wire { Idle, Live, Dead };

// The drawing code here reads color only when the state is Live.
struct Path {
  Wire state;
  QColor color;
};

// Chevrons along a live wire, pointing the way the power flows; none too
// close to a corner.
void FlowArrows(QPainter& p, const QPolygonF& line, const QColor& color) {
  constexpr qreal kSpacing = 24, kFirst = 12, kCornerGap = 4;
  p.setPen(Qt::NoPen);
  p.setBrush(Mix(color, Qt::white, 0.55));
  // start is the distance along the whole polyline to the current segment's start, and next is the
  // distance of the next arrow. next carries over between segments, so the 24-pixel spacing
  // continues round corners. With segments of 20 and 30 pixels, arrows fall 12 pixels into the
  // first and 16 into the second; the next one, at 60, is past the end.
  qreal start = 0, next = kFirst;
  for (int i = 0; i + 1 < line.size(); ++i) {
    const QPointF a = line[i], b = line[i + 1];
    const qreal length = std::hypot(b.x() - a.x(), b.y() - a.y());
    // A segment under one pixel is skipped before its length is divided by, and its length is not
    // added to start.
    if (length < 1) continue;
    const QPointF dir((b.x() - a.x()) / length, (b.y() - a.y()) / length);
    const QPointF normal(-dir.y(), dir.x());
    for (; next < start + length; next += kSpacing) {
      const qreal at = next - start;
      // An arrow within 4 pixels of either end of a segment is dropped, not moved, so the arrows
      // after it keep their places.
      if (at < kCornerGap || at > length - kCornerGap) continue;
      const QPointF tip = a + dir * (at + 3);
      // The chevron's tip is 3 pixels ahead of the arrow's position. Two barbs sit 5 back and 3.5
      // to each side, with a notch 3 back between them. It points the way the polyline's points
      // are ordered.
      p.drawPolygon(QPolygonF{tip, tip - dir * 5 + normal * 3.5, tip - dir * 3, tip - dir * 5 - normal * 3.5});
    }
    start += length;
  }
}

void DrawWire(QPainter& p, const QPolygonF& line, const Path& path) {
  p.save();
  p.setBrush(Qt::NoBrush);
  switch (path.state) {
    case Wire::Idle:
      p.setPen(QPen(pal::Idle, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      p.drawPolyline(line);
      break;
    case Wire::Dead: {
      QPen pen(pal::Red, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      // Qt counts dash lengths in pen widths, so with this 2-pixel pen the dashes are 5 pixels on
      // and 4 off.
      pen.setDashPattern({2.5, 2});
      p.setPen(pen);
      p.drawPolyline(line);
      break;
    }
    case Wire::Live: {
      QColor halo = path.color;
      halo.setAlpha(55);
      // The 8-pixel translucent halo goes first, then the 3-pixel line over its middle, then the
      // arrows on top.
      p.setPen(QPen(halo, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(line);
      p.setPen(QPen(path.color, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      p.drawPolyline(line);
      FlowArrows(p, line, path.color);
      break;
    }
  }
  p.restore();
}

void Block(QPainter& p, const QRectF& r, bool active, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  // An active block gets a faint halo 3 pixels beyond it. Its inner fill, inset 1.5 and mixed 72 %
  // toward near-black, leaves a 1.5-pixel rim in the full colour. Inactive blocks ignore color.
  if (active) {
    QColor halo = color;
    halo.setAlpha(60);
    p.setBrush(halo);
    p.drawRoundedRect(r.adjusted(-3, -3, 3, 3), 7, 7);
  }
  p.setBrush(active ? color : QColor(74, 86, 104));
  p.drawRoundedRect(r, 5, 5);
  p.setBrush(active ? Mix(color, QColor(18, 22, 28), 0.72) : QColor(28, 34, 44));
  p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
  p.restore();
}

void Pylon(QPainter& p, bool live) {
  // The tower is drawn at fixed coordinates left of x 38, where the input wire begins.
  const QColor steel = live ? QColor(196, 210, 226) : QColor(92, 102, 116);
  p.save();
  p.setPen(QPen(steel, 1.3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  // Legs, cross-arms and lattice.
  p.drawLine(QPointF(16, 54), QPointF(23, 12));
  p.drawLine(QPointF(32, 54), QPointF(25, 12));
  p.drawLine(QPointF(23, 12), QPointF(25, 12));
  p.drawLine(QPointF(12, 20), QPointF(36, 20));
  p.drawLine(QPointF(15, 29), QPointF(33, 29));
  const qreal ys[] = {20, 29, 38, 46, 54};
  for (int i = 0; i + 1 < 5; ++i) {
    // This gives a leg's x at height y by straight interpolation between its foot at y 54 and its
    // top at y 12. The left leg runs from x 16 to 23, so at y 20 it is near 21.7. Each lattice
    // step crosses from one leg at one height to the other leg at the next height.
    auto leftAt = [](qreal y) { return 16 + (54 - y) / 42 * 7; };
    auto rightAt = [](qreal y) { return 32 - (54 - y) / 42 * 7; };
    p.drawLine(QPointF(leftAt(ys[i]), ys[i]), QPointF(rightAt(ys[i + 1]), ys[i + 1]));
    p.drawLine(QPointF(rightAt(ys[i]), ys[i]), QPointF(leftAt(ys[i + 1]), ys[i + 1]));
  }
  // Insulators with the lines.
  p.setPen(QPen(steel, 1.6));
  for (qreal x : {12.5, 35.5}) p.drawLine(QPointF(x, 20), QPointF(x, 24));
  for (qreal x : {15.5, 32.5}) p.drawLine(QPointF(x, 29), QPointF(x, 33));
  if (live) {
    Glow(p, QPointF(24, 11), 9, pal::Green, 90);
  } else {
    p.setPen(QPen(pal::Red, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 22), QPointF(34, 46));
    p.drawLine(QPointF(34, 22), QPointF(14, 46));
  }
  p.restore();
}

void Relay(QPainter& p, bool closed, const Path& input) {
  p.save();
  // c takes the input's colour only while the mains are Live. In the battery test (mains live,
  // relay open) the pivot therefore shows green while the open arm and the contact stay grey.
  const QColor c = input.state == Wire::Live ? input.color : pal::Idle.lighter(150);
  p.setPen(QPen(closed ? c : pal::Idle.lighter(150), 2.2, Qt::SolidLine, Qt::RoundCap));
  // When open, the arm tilts to a point 11 pixels above the main line, short of the contact.
  const QPointF tip = closed ? kRelayContact : QPointF(78, kMainY - 11);
  p.drawLine(kRelayPivot, tip);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(kRelayPivot, 2.5, 2.5);
  p.setBrush(closed ? c : pal::Idle.lighter(150));
  p.drawEllipse(kRelayContact, 2.5, 2.5);
  p.restore();
}

// The transformer symbol inside the AVR block, with the boost or buck arrow.
void AvrBlock(QPainter& p, int direction /* +1 boost, -1 buck, 0 idle */) {
  const bool active = direction != 0;
  Block(p, kAvr, active, pal::AvrPath);
  const QColor ink = active ? QColor(255, 224, 150) : QColor(110, 124, 144);
  p.save();
  p.setPen(QPen(ink, 1.4));
  p.setBrush(Qt::NoBrush);
  // Each coil is four stacked half-circle arcs 5 pixels high. Qt counts arc angles in sixteenths
  // of a degree; starting at 90 makes the first coil bulge left, and starting at -90 makes the
  // second bulge right. The two lines after them form the core.
  for (int coil = 0; coil < 2; ++coil) {
    const qreal x = kAvr.left() + 12 + coil * 11;
    for (int turn = 0; turn < 4; ++turn)
      p.drawArc(QRectF(x - 3 + coil * 3, kAvr.top() + 7 + turn * 5, 6, 5), coil ? -90 * 16 : 90 * 16, 180 * 16);
  }
  p.drawLine(QPointF(kAvr.left() + 19.5, kAvr.top() + 6), QPointF(kAvr.left() + 19.5, kAvr.bottom() - 6));
  p.drawLine(QPointF(kAvr.left() + 21.5, kAvr.top() + 6), QPointF(kAvr.left() + 21.5, kAvr.bottom() - 6));
  const QString name = direction > 0 ? "BOOST" : direction < 0 ? "BUCK" : "AVR";
  Text(p, kAvr.left() + 34, kAvr.top() + 5, name, Font(10, true), active ? Qt::white : QColor(130, 144, 164));
  Text(p, kAvr.left() + 34, kAvr.top() + 19,
       direction > 0   ? "volts up"
       : direction < 0 ? "volts down"
                       : "standby",
       Font(8), ink);
  if (active) {
    p.setPen(Qt::NoPen);
    p.setBrush(pal::AvrPath);
    const qreal x = kAvr.right() - 9, y = kAvr.top() + 11;
    QPolygonF arrow;
    if (direction > 0)
      arrow << QPointF(x, y - 5) << QPointF(x + 5, y + 1) << QPointF(x - 5, y + 1);
    else
      arrow << QPointF(x, y + 5) << QPointF(x + 5, y - 1) << QPointF(x - 5, y - 1);
    p.drawPolygon(arrow);
  }
  p.restore();
}

void BatteryBlock(QPainter& p, int bars, const QColor& color, bool active, bool test) {
  p.save();
  const QColor edge = active ? color : QColor(110, 124, 144);
  if (active) Glow(p, kBattery.center(), 30, color, 50);
  p.setPen(QPen(edge, 1.6));
  p.setBrush(QColor(18, 22, 28));
  // The body is 4 pixels narrower than kBattery, leaving room for the terminal nub on its right.
  p.drawRoundedRect(kBattery.adjusted(0, 0, -4, 0), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(edge);
  p.drawRect(QRectF(kBattery.right() - 3.5, kBattery.top() + 6, 3.5, 8));
  // The first bars cells are lit: 4 or more lights all of them, and 0 or less lights none.
  for (int i = 0; i < 4; ++i) {
    p.setBrush(i < bars ? color : QColor(40, 48, 60));
    p.drawRect(QRectF(kBattery.left() + 4 + i * 10.5, kBattery.top() + 4, 8, 12));
  }
  // Its name above it; during a test a badge says what is going on.
  const QRectF label(kBattery.left() + 4, kBattery.top() - 13, kBattery.width() - 12, 11);
  if (test) {
    p.setBrush(pal::Amber);
    p.drawRoundedRect(label.adjusted(-2, 0, 2, 0), 5.5, 5.5);
    CentredText(p, label.translated(0, 0.5), "TEST", Font(8, true, 1.5), QColor(60, 36, 0));
  } else {
    CentredText(p, label.adjusted(-10, 0, 10, 0), "BATTERY", Font(8, true), QColor(150, 164, 184));
  }
  p.restore();
}

void InverterBlock(QPainter& p, bool active, const QColor& color, const QString& name) {
  Block(p, kInverter, active, color);
  // A DC line and an AC wave: the block turns one into the other.
  p.save();
  const QColor ink = active ? Mix(color, Qt::white, 0.5) : QColor(110, 124, 144);
  p.setPen(QPen(ink, 1.3));
  const qreal x = kInverter.left() + 7, y = kInverter.center().y();
  p.drawLine(QPointF(x, y - 3), QPointF(x + 9, y - 3));
  QPainterPath wave;
  wave.moveTo(x, y + 3);
  wave.cubicTo(x + 2, y - 1, x + 3, y - 1, x + 4.5, y + 3);
  wave.cubicTo(x + 6, y + 7, x + 7, y + 7, x + 9, y + 3);
  p.drawPath(wave);
  p.restore();
  Text(p, kInverter.left() + 20, kInverter.top() + 5, name, Font(9, true), active ? Qt::white : QColor(130, 144, 164));
}

// Holds one diagram: its file, its caption and the state of each route. The battery Path serves
// both the battery line and the inverter line. charging reverses both lines, so their arrows run
// from the output to the battery. test is the only member with a default.
struct Mode {
  const char* file;
  const char* title;
  const char* line;
  QColor accent;
  Path input;  // mains to the relay
  bool relayClosed;
  Path bypass;    // the straight route over the AVR
  int avr;        // +1 boost, -1 buck, 0 idle
  Path avrIn;     // relay to the AVR (carries the uncorrected voltage)
  Path avrOut;    // AVR to the join
  Path output;    // join to the computer
  Path battery;   // battery, inverter and the line to the output
  bool charging;  // the battery line runs the other way: charger
  int batteryBars;
  bool test = false;
};

// The mode's name and what it means, left of the countdown clock; a text
// that would run under the clock fails the build.
bool Caption(QPainter& p, const Mode& m) {
  const QFont title = Font(10, true, 0.6), line = Font(10);
  p.setPen(Qt::NoPen);
  p.setBrush(m.accent);
  p.drawEllipse(QPointF(12, 126.5), 3.5, 3.5);
  Text(p, 20, 120, m.title, title, m.accent);
  Text(p, 8, 134, m.line, line, QColor(206, 216, 230));
  // The clock's left edge in diagram pixels is 489 - 266 = 223. Each line, counted from where it
  // is drawn (x 20 for the title, 8 for the line below), must end more than 4 pixels before it. A
  // line that does not is still drawn, but the function returns false.
  const int clockLeft = layout::kTimer.left() - layout::kDiagram.left();
  const bool fits = 20 + QFontMetrics(title).horizontalAdvance(m.title) < clockLeft - 4 &&
                    8 + QFontMetrics(line).horizontalAdvance(m.line) < clockLeft - 4;
  if (!fits) std::fprintf(stderr, "mg_artwork: the caption of %s runs under the countdown clock\n", m.file);
  return fits;
}

QImage Diagram(const Mode& m, bool& ok) {
  QImage image = Canvas(layout::kDiagram.width(), layout::kDiagram.height());
  QPainter p(&image);
  Smooth(p);
  // The whole diagram area is passed, so the gradient and dot grid match what Tag and Computer
  // paint at their own offsets.
  DiagramBackground(p, QRect(QPoint(0, 0), layout::kDiagram.size()));

  // The UPS enclosure.
  p.setPen(QPen(QColor(64, 76, 94), 1));
  p.setBrush(QColor(255, 255, 255, 7));
  p.drawRoundedRect(kEnclosure, 8, 8);
  Text(p, kEnclosure.left() + 8, kEnclosure.top() + 3, "UPS", Font(8, true, 1), QColor(120, 134, 156));

  Pylon(p, m.input.state == Wire::Live);

  // Idle routes first, so that live ones are drawn over the junctions.
  const QPolygonF input{QPointF(38, kMainY), kRelayPivot};
  const QPolygonF bypass{QPointF(kSplitX, kMainY), QPointF(kSplitX, kBypassY), QPointF(kJoinX, kBypassY),
                         QPointF(kJoinX, kMainY)};
  const QPolygonF toSplit{kRelayContact, QPointF(kSplitX, kMainY)};
  const QPolygonF avrIn{QPointF(kSplitX, kMainY), QPointF(kAvr.left(), kMainY)};
  const QPolygonF avrOut{QPointF(kAvr.right(), kMainY), QPointF(kJoinX, kMainY)};
  const QPolygonF output{QPointF(kJoinX, kMainY), QPointF(314, kMainY)};
  // This rises from the OUT tag's top (y 60, at the centre of its 314 to 342) to the computer
  // badge's bottom, 14 + 31 = 45.
  const QPolygonF toComputer{QPointF(328, 60), QPointF(328, 45)};
  const QPolygonF batteryLine{QPointF(kBattery.right(), kBatteryY), QPointF(kInverter.left(), kBatteryY)};
  const QPolygonF inverterLine{QPointF(kInverter.right(), kBatteryY), QPointF(kInverterJoinX, kBatteryY),
                               QPointF(kInverterJoinX, kMainY)};
  // Point order is the direction FlowArrows follows, so reversing a line turns its arrows round.
  auto reversed = [](const QPolygonF& line) {
    QPolygonF r;
    for (auto it = line.rbegin(); it != line.rend(); ++it) r << *it;
    return r;
  };

  // toSplit carries the input's Path only while the relay is closed. Otherwise it is idle,
  // whatever the mains do.
  const std::vector<std::pair<QPolygonF, Path>> wires = {
      {input, m.input},
      {toSplit, m.relayClosed ? m.input : Path{Wire::Idle, {}}},
      {bypass, m.bypass},
      {avrIn, m.avrIn},
      {avrOut, m.avrOut},
      {m.charging ? reversed(batteryLine) : batteryLine, m.battery},
      {m.charging ? reversed(inverterLine) : inverterLine, m.battery},
      {output, m.output},
      {toComputer, m.output},
  };
  for (const auto& [line, path] : wires)
    if (path.state != Wire::Live) DrawWire(p, line, path);
  for (const auto& [line, path] : wires)
    if (path.state == Wire::Live) DrawWire(p, line, path);

  Relay(p, m.relayClosed, m.input);
  AvrBlock(p, m.avr);
  BatteryBlock(p, m.batteryBars, m.battery.state == Wire::Live ? m.battery.color : QColor(110, 124, 144),
               m.battery.state == Wire::Live, m.test);
  InverterBlock(p, m.battery.state == Wire::Live, m.battery.color, m.charging ? "CHARGER" : "INVERTER");
  // Caption is called before ok is read, so each caption is drawn and checked even after an
  // earlier mode failed.
  ok = Caption(p, m) && ok;
  return image;
}

QImage Tag(const QString& text, const QPoint& at) {
  const QSize size(28, 16);
  QImage image = Canvas(size.width(), size.height());
  QPainter p(&image);
  Smooth(p);
  // The background is painted as if the tag sat at the given point, so the corners outside the
  // pill match the part of the diagram under it.
  DiagramBackground(p, QRect(at, size));
  // The pill is inset half a pixel so its one-pixel outline falls on whole pixels. A radius of
  // half the height gives round ends.
  const QRectF pill(0.5, 0.5, size.width() - 1, size.height() - 1);
  p.setPen(QPen(QColor(150, 166, 188), 1));
  p.setBrush(Vertical(0, 16, QColor(58, 70, 88), QColor(32, 39, 50)));
  p.drawRoundedRect(pill, 7.5, 7.5);
  CentredText(p, pill.translated(0, 0.5), text, Font(9, true, 0.8), Qt::white);
  return image;
}

// The protected computer, above the OUT label.
QImage Computer() {
  const QSize size(36, 31);
  QImage image = Canvas(size.width(), size.height());
  QPainter p(&image);
  Smooth(p);
  // The background is taken at layout::kBadge, the badge's place inside the diagram.
  DiagramBackground(p, QRect(layout::kBadge, size));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 166, 188));
  p.drawRoundedRect(QRectF(3, 1, 30, 21), 2.5, 2.5);
  QLinearGradient screen(0, 3, 0, 20);
  screen.setColorAt(0, QColor(120, 200, 255));
  screen.setColorAt(1, QColor(30, 90, 170));
  p.setBrush(screen);
  p.drawRect(QRectF(5, 3, 26, 17));
  p.setBrush(QColor(255, 255, 255, 60));
  QPolygonF shine;
  shine << QPointF(5, 3) << QPointF(20, 3) << QPointF(12, 20) << QPointF(5, 20);
  p.drawPolygon(shine);
  p.setBrush(QColor(150, 166, 188));
  p.drawRect(QRectF(15, 22, 6, 4));
  p.drawRoundedRect(QRectF(10, 26, 16, 3), 1.5, 1.5);
  return image;
}

}  // namespace

void DiagramBackground(QPainter& p, const QRect& area) {
  p.save();
  // Shifting by the area's top-left puts the whole diagram's background into the area's own
  // coordinates, and the picture's bounds cut it down. For a tag at (314, 60), the diagram's dot
  // at (315, 65) lands at (1, 5).
  p.translate(-area.topLeft());
  const QRect whole(QPoint(0, 0), layout::kDiagram.size());
  p.fillRect(whole, Vertical(0, whole.height(), pal::DiagramTop, pal::DiagramBottom));
  // A faint dot grid, as on a schematic screen.
  for (int y = 5; y < whole.height(); y += 10)
    for (int x = 5; x < whole.width(); x += 10) p.fillRect(QRect(x, y, 1, 1), QColor(40, 48, 60));
  p.restore();
}

void WriteDiagrams(Writer& out) {
  const Path idle{Wire::Idle, {}};
  const Path mains{Wire::Live, pal::Green};
  const Path low{Wire::Live, pal::AvrPath};  // mains off its normal voltage, before the AVR
  const Path charge{Wire::Live, pal::GreenDark.lighter(130)};
  const Path battery{Wire::Live, pal::BatteryPath};
  const Path dead{Wire::Dead, {}};
  // Designated initialisers must follow Mode's member order. test is left out everywhere except
  // the battery test, so it is false in the others.
  const Mode modes[] = {
      {.file = "bypass.jpg",
       .title = "LINE MODE - MAINS OK",
       .line = "Mains power passes straight through.",
       .accent = pal::Green,
       .input = mains,
       .relayClosed = true,
       .bypass = mains,
       .avr = 0,
       .avrIn = idle,
       .avrOut = idle,
       .output = mains,
       .battery = charge,
       .charging = true,
       .batteryBars = 4},
      {.file = "boost.jpg",
       .title = "BOOST - LOW MAINS",
       .line = "Low mains voltage is raised back to normal.",
       .accent = pal::Amber,
       .input = low,
       .relayClosed = true,
       .bypass = idle,
       .avr = 1,
       .avrIn = low,
       .avrOut = mains,
       .output = mains,
       .battery = charge,
       .charging = true,
       .batteryBars = 4},
      {.file = "buck.jpg",
       .title = "BUCK - HIGH MAINS",
       .line = "High mains voltage is brought down to normal.",
       .accent = pal::Amber,
       .input = low,
       .relayClosed = true,
       .bypass = idle,
       .avr = -1,
       .avrIn = low,
       .avrOut = mains,
       .output = mains,
       .battery = charge,
       .charging = true,
       .batteryBars = 4},
      {.file = "battery.jpg",
       .title = "BATTERY MODE - MAINS FAILED",
       .line = "Running on battery. Save your work now.",
       .accent = pal::Red,
       .input = dead,
       .relayClosed = false,
       .bypass = idle,
       .avr = 0,
       .avrIn = idle,
       .avrOut = idle,
       .output = battery,
       .battery = battery,
       .charging = false,
       .batteryBars = 2},
      {.file = "battery_test.jpg",
       .title = "BATTERY TEST IN PROGRESS",
       .line = "The battery carries the load; mains stands by.",
       .accent = pal::Amber,
       .input = mains,
       .relayClosed = false,
       .bypass = idle,
       .avr = 0,
       .avrIn = idle,
       .avrOut = idle,
       .output = battery,
       .battery = battery,
       .charging = false,
       .batteryBars = 3,
       .test = true},
  };
  // ok gathers the caption checks of all five modes. Every diagram is still written, and any
  // overflow marks the writer failed afterwards.
  bool ok = true;
  for (const auto& m : modes) out.Jpeg(m.file, Diagram(m, ok));
  if (!ok) out.Fail();
  // The two labels and the computer are separate small pictures, each painted over the diagram
  // background at its own layout position.
  out.Jpeg("IN.jpg", Tag("IN", layout::kInLabel));
  out.Jpeg("OUT.jpg", Tag("OUT", layout::kOutLabel));
  out.Jpeg("BD.jpg", Computer());
}

}  // namespace art
