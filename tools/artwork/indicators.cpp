// The 26x26 indicator lamps. One family: a metal bezel, a coloured lamp and
// a white (on amber: dark) glyph. Green is normal, amber asks for attention,
// red is a fault. The program paints the "_1" frame of a state; the plain file
// of a blinking state is its unlit lamp.
#include <functional>

#include "tools/artwork/art.h"

namespace art {

namespace {

// Each icon's colour family. Lamp turns it into a colour through ToneColor, and on Amber it also
// picks a dark ink instead of white.
enum class Tone { Green, Amber, Red };

// Maps each Tone to its palette colour. The return after the switch is only reached for a value
// outside the three enumerators, and it falls back to green.
QColor ToneColor(Tone t) {
  switch (t) {
    case Tone::Green:
      return pal::Green;
    case Tone::Amber:
      return pal::Amber;
    case Tone::Red:
      return pal::Red;
  }
  return pal::Green;
}

using Glyph = std::function<void(QPainter&, const QColor& ink, const QColor& lamp)>;

// Sets a solid brush with no outline. The setting stays on the painter until the next Fill or
// Stroke, so each glyph calls one of them before each kind of shape it draws.
void Fill(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
}

// Round caps and joins soften the short strokes, which are only a few pixels long at this 26-pixel
// size.
void Stroke(QPainter& p, const QColor& c, qreal width) {
  p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
}

void Plug(QPainter& p, const QColor& ink, const QColor&) {
  Fill(p, ink);
  p.drawRect(QRectF(10, 6, 2, 4));
  p.drawRect(QRectF(14, 6, 2, 4));
  p.drawRoundedRect(QRectF(8, 10, 10, 5), 1.5, 1.5);
  p.drawRect(QRectF(12, 15, 2, 5));
}

// The points describe the up arrow. The down arrow mirrors every y about 26: the tip (13, 6)
// becomes (13, 20) and the tail at y 20 becomes y 6, so both arrows fill the same band.
void Arrow(QPainter& p, const QColor& ink, bool up) {
  Fill(p, ink);
  QPolygonF arrow;
  for (const QPointF& pt : {QPointF(13, 6), QPointF(19.5, 12.5), QPointF(16, 12.5), QPointF(16, 20), QPointF(10, 20),
                            QPointF(10, 12.5), QPointF(6.5, 12.5)})
    arrow << (up ? pt : QPointF(pt.x(), 26 - pt.y()));
  p.drawPolygon(arrow);
}

// The outline sits on quarter-pixel coordinates, so its 1.5-wide pen runs from 5.5 to 19
// horizontally. The inner edge is at 17.5, and the filled terminal nub starts right at 19.
void BatteryOutline(QPainter& p, const QColor& ink) {
  Stroke(p, ink, 1.5);
  p.drawRoundedRect(QRectF(6.25, 9.25, 12, 8), 1, 1);
  Fill(p, ink);
  p.drawRect(QRectF(19, 11, 2, 4.5));
}

void BatteryBolt(QPainter& p, const QColor& ink, const QColor&) {
  BatteryOutline(p, ink);
  Fill(p, ink);
  QPolygonF bolt;
  bolt << QPointF(13.5, 10) << QPointF(9.5, 14) << QPointF(12, 14) << QPointF(11, 17) << QPointF(15.5, 12.5)
       << QPointF(13, 12.5);
  p.drawPolygon(bolt);
}

void BatteryFull(QPainter& p, const QColor& ink, const QColor&) {
  BatteryOutline(p, ink);
  Fill(p, ink);
  // The three cells start at x 8.5, 11.8 and 15.1 and are each 2.3 wide. The last one ends at
  // 17.4, just inside the outline's inner edge at 17.5.
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(8.5 + i * 3.3, 11.5, 2.3, 3.5));
}

void BatteryEmpty(QPainter& p, const QColor& ink, const QColor&) {
  BatteryOutline(p, ink);
  Fill(p, ink);
  // A single thin bar at the left end stands for the nearly empty charge.
  p.drawRect(QRectF(8.5, 11.5, 1.2, 3.5));
}

void Check(QPainter& p, const QColor& ink, const QColor&) {
  Stroke(p, ink, 2.4);
  p.drawPolyline(QPolygonF() << QPointF(8, 13.5) << QPointF(11.5, 17) << QPointF(18.5, 9));
}

void Stopwatch(QPainter& p, const QColor& ink, const QColor&) {
  Stroke(p, ink, 1.6);
  p.drawEllipse(QPointF(13, 14.5), 5.5, 5.5);
  p.drawLine(QPointF(13, 14.5), QPointF(13, 11));
  p.drawLine(QPointF(13, 14.5), QPointF(15.5, 14.5));
  Fill(p, ink);
  p.drawRect(QRectF(11.5, 6, 3, 2));
  p.drawRect(QRectF(12.25, 7.5, 1.5, 1.5));
}

void Exclamation(QPainter& p, const QColor& ink, const QColor&) {
  Fill(p, ink);
  p.drawRoundedRect(QRectF(11.75, 6, 2.5, 9), 1, 1);
  p.drawEllipse(QPointF(13, 18.5), 1.5, 1.5);
}

void Power(QPainter& p, const QColor& ink, const QColor&) {
  Stroke(p, ink, 2);
  // Angles are in sixteenths of a degree. The arc starts at 125° and sweeps 290°, ending at 55°.
  // That leaves a 70° gap at the top, centred on 90°, where the vertical stroke passes.
  p.drawArc(QRectF(7.5, 8, 11, 11), 125 * 16, 290 * 16);
  p.drawLine(QPointF(13, 6), QPointF(13, 12.5));
}

// There are two cubic halves, each 7 pixels wide. The first bulges up toward y 6.5 and the second
// down toward y 19.5, so the wave crosses the midline y 13 at x 6, 13 and 20.
QPainterPath SineWave() {
  QPainterPath wave;
  wave.moveTo(6, 13);
  wave.cubicTo(8.3, 6.5, 10.7, 6.5, 13, 13);
  wave.cubicTo(15.3, 19.5, 17.7, 19.5, 20, 13);
  return wave;
}

void Sine(QPainter& p, const QColor& ink, const QColor&) {
  Stroke(p, ink, 2);
  p.drawPath(SineWave());
}

// The order matters. The wave is drawn first, then a 4-wide stroke in the lamp colour clears a
// channel through it, then a 1.8-wide ink slash goes inside that channel.
void SineCut(QPainter& p, const QColor& ink, const QColor& lamp) {
  Sine(p, ink, lamp);
  // The slash is cut out of the wave with the lamp colour so both stay readable.
  Stroke(p, lamp, 4);
  p.drawLine(QPointF(7.5, 18.5), QPointF(18.5, 7.5));
  Stroke(p, ink, 1.8);
  p.drawLine(QPointF(7.5, 18.5), QPointF(18.5, 7.5));
}

// Builds the lamp in layers, each over the last: the bezel ring (radius 12.5), a dark gap (11.2),
// the gradient lens (10.2), a highlight, and finally the glyph. An unlit lamp blends the tone with
// a dark grey by 0.68 and gets a fainter highlight.
QImage Lamp(Tone tone, bool lit, const Glyph& glyph) {
  QImage image = Canvas(layout::kIconSize, layout::kIconSize, pal::Cell);
  QPainter p(&image);
  Smooth(p);
  const QPointF c(13, 13);
  // Bezel: lit from above.
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(0.5, 25.5, QColor(118, 132, 152), QColor(26, 31, 40)));
  p.drawEllipse(c, 12.5, 12.5);
  p.setBrush(QColor(8, 10, 13));
  p.drawEllipse(c, 11.2, 11.2);
  const QColor base = ToneColor(tone);
  const QColor lamp = lit ? base : Mix(base, QColor(24, 28, 34), 0.68);
  // The gradient centre (11, 9) sits up and left of the lens centre (13, 13), so the hot spot
  // falls where the bezel's light comes from.
  QRadialGradient g(QPointF(11, 9), 12);
  g.setColorAt(0, lit ? Mix(lamp, Qt::white, 0.45) : Mix(lamp, Qt::white, 0.12));
  g.setColorAt(0.55, lamp);
  g.setColorAt(1, lamp.darker(lit ? 150 : 130));
  p.setBrush(g);
  p.drawEllipse(c, 10.2, 10.2);
  // Specular highlight across the top of the lens.
  QLinearGradient shine(0, 3, 0, 12);
  shine.setColorAt(0, QColor(255, 255, 255, lit ? 120 : 40));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawEllipse(QRectF(6, 3.5, 14, 8));
  // On an unlit lamp the ink is also blended toward the lamp colour, so the glyph dims together
  // with the lens.
  QColor ink = tone == Tone::Amber ? QColor(64, 38, 0) : QColor(255, 255, 255);
  if (!lit) ink = Mix(ink, lamp, 0.45);
  glyph(p, ink, lamp);
  return image;
}

}  // namespace

// The table drives every file. A steady state (blink null) writes one lit lamp under its plain
// name. A blinking state writes its plain file as the unlit lamp and its blink file as the lit
// one. For example, "2.bmp" is the unlit amber up arrow and "2_1.bmp" is the lit one.
void WriteIndicators(Writer& out) {
  const struct {
    const char* plain;
    const char* blink;  // null: a steady state, one file for both
    Tone tone;
    Glyph glyph;
  } icons[] = {
      // UPS mode
      {"1.bmp", nullptr, Tone::Green, Plug},
      {"2.bmp", "2_1.bmp", Tone::Amber, [](QPainter& p, const QColor& i, const QColor&) { Arrow(p, i, true); }},
      {"3.bmp", "3_1.bmp", Tone::Amber, [](QPainter& p, const QColor& i, const QColor&) { Arrow(p, i, false); }},
      {"5.bmp", "5_1.bmp", Tone::Amber, BatteryBolt},
      // UPS status
      {"11.bmp", nullptr, Tone::Green, Check},
      {"9.bmp", "9_1.bmp", Tone::Amber, Stopwatch},
      {"10.bmp", "10_1.bmp", Tone::Red, Exclamation},
      {"12.bmp", "12_1.bmp", Tone::Red, Power},
      // Battery
      {"6.bmp", nullptr, Tone::Green, BatteryFull},
      {"8.bmp", "8_1.bmp", Tone::Red, BatteryEmpty},
      // AC
      {"13.bmp", nullptr, Tone::Green, Sine},
      {"14.bmp", "14_1.bmp", Tone::Red, SineCut},
  };
  for (const auto& icon : icons) {
    // The lit flag is true only for steady states.
    out.Bmp(icon.plain, Lamp(icon.tone, icon.blink == nullptr, icon.glyph));
    if (icon.blink) out.Bmp(icon.blink, Lamp(icon.tone, true, icon.glyph));
  }
}

}  // namespace art
