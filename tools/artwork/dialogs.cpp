// The about box and the alarm pop-ups (264x144). Their windows have no
// controls of their own: the pictures draw the buttons and window marks, and
// the program puts empty click spots over them.
#include <QFontMetricsF>
#include <cstdio>

#include "tools/artwork/art.h"

namespace art {

namespace {

// The pictures are drawn at this fixed size, and every coordinate below is an absolute pixel
// position inside it, so changing the size means checking each rectangle in this file.
constexpr int kWidth = 264, kHeight = 144;
// Click spots of the alarm pop-up and of the about box.
const QRectF kAlarmClose(203, 105, 38, 21), kAlarmMinimizeMark(232, 1, 10, 10), kAlarmCloseMark(244, 1, 10, 10);
// The drawn marks and buttons take their positions from these rectangles, so the picture always
// agrees with them. The about box's spots sit one pixel lower and are one pixel smaller than the
// alarm's, so each dialog keeps its own set.
const QRectF kAboutOk(203, 113, 37, 17), kAboutMinimizeMark(233, 2, 9, 9), kAboutCloseMark(244, 2, 9, 9);

// Wrapped text in a box; a text that does not fit would run into a click
// spot, so it fails the build instead.
bool Paragraph(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color) {
  // Measuring and drawing use the same flags, so the measured size is the size of the text that
  // gets drawn.
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const QRectF needed = QFontMetricsF(font).boundingRect(box, flags, text);
  p.save();
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, flags, text);
  p.restore();
  // The text is drawn before the check, so an overflowing picture is still produced and can be
  // looked at. The 0.5 margin absorbs sub-pixel rounding in the font metrics: a box of 180 accepts
  // a measured width up to 180.5.
  if (needed.height() > box.height() + 0.5 || needed.width() > box.width() + 0.5) {
    std::fprintf(stderr, "mg_artwork: text needs %.0fx%.0f, has %.0fx%.0f: %s\n", needed.width(), needed.height(),
                 box.width(), box.height(), qPrintable(text));
    return false;
  }
  return true;
}

// Draws the shared window frame: a gradient body, a 14-pixel title band clipped to the rounded
// outline, a one-pixel outer edge, the shield, the title and the two window marks.
void Window(QPainter& p, const QString& title, const QRectF& minimizeMark, const QRectF& closeMark) {
  // The full square is filled first, so the four pixels outside the rounded corners take the frame
  // colour rather than whatever the canvas starts with.
  p.fillRect(QRect(0, 0, kWidth, kHeight), pal::FrameBottom);
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(0, kHeight, pal::FrameTop, pal::FrameBottom));
  p.drawRoundedRect(QRectF(0, 0, kWidth, kHeight), 7.5, 7.5);
  p.save();
  // Clipping to the same 7.5 radius keeps the square title fills from spilling past the rounded
  // top corners.
  p.setClipPath(Rounded(QRectF(0, 0, kWidth, kHeight), 7.5));
  p.fillRect(QRectF(0, 0, kWidth, 14), Vertical(0, 14, QColor(82, 97, 120), QColor(50, 61, 78)));
  p.fillRect(QRectF(0, 0, kWidth, 1), QColor(140, 156, 178));
  // The dark line at y 14 separates the title band (y 0 to 13) from the body. The alarm's heading
  // band starts at y 15, just below it.
  p.fillRect(QRectF(0, 14, kWidth, 1), pal::EdgeDark);
  p.restore();
  p.setPen(QPen(QColor(12, 14, 18), 1));
  p.setBrush(Qt::NoBrush);
  // The outline is offset by half a pixel and shrunk by one, so the one-pixel pen lands on whole
  // pixels along all four edges.
  p.drawRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 7, 7);
  Shield(p, QRectF(6, 2, 9, 11));
  Text(p, 19, 1, title, Font(9, true), QColor(226, 232, 240));
  MinimizeMark(p, minimizeMark);
  CloseMark(p, closeMark);
}

// Takes ok by reference and only ever clears it, so the caller can collect failures from several
// pictures in one flag.
QImage About(bool& ok) {
  QImage image = Canvas(kWidth, kHeight);
  QPainter p(&image);
  Smooth(p);
  Window(p, "About Mainsguard", kAboutMinimizeMark, kAboutCloseMark);
  Glow(p, QPointF(38, 54), 34, pal::Green, 50);
  Shield(p, QRectF(18, 28, 40, 50));
  Text(p, 72, 22, "Mainsguard", Font(22, true), Qt::white);
  Text(p, 74, 49, "Version 1.0", Font(10, true), pal::Green);
  // The call comes before && ok, so the paragraph is drawn and checked even when ok is already
  // false. Swapping the operands would skip it by short-circuit. The box ends at y 99, above the
  // divider at y 101.
  ok = Paragraph(p, QRectF(74, 63, 180, 36), "Watches your UPS and shuts the computer down safely in a power cut.",
                 Font(10), QColor(206, 216, 230)) &&
       ok;
  // A dark line at y 101 over a light line at y 102 gives a one-pixel groove between the text and
  // the footer.
  p.fillRect(QRectF(12, 101, 240, 1), QColor(16, 20, 26));
  p.fillRect(QRectF(12, 102, 240, 1), QColor(72, 86, 106));
  Text(p, 14, 115, "(c) 2026 Mainsguard developers", Font(9), pal::Caption);
  Button(p, kAboutOk, "OK", QColor(52, 150, 90));
  return image;
}

// ---- Alarm icons, 40x40 at the left of the heading band.

void WarningTriangle(QPainter& p, const QRectF& r, const QColor& fill, const QColor& ink) {
  // The apex is at the top centre, and the base runs along the bottom edge.
  QPolygonF t;
  t << QPointF(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft();
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPolygon(t);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const qreal x = r.center().x();
  // The bar runs from 32% to 68% of the height and the dot sits at 84%. For the 34-high box at y
  // 18, that gives a bar from about 28.9 to 41.1 and a dot centred at about 46.6.
  p.drawRoundedRect(QRectF(x - 2, r.top() + r.height() * 0.32, 4, r.height() * 0.36), 1.5, 1.5);
  p.drawEllipse(QPointF(x, r.bottom() - r.height() * 0.16), 2.3, 2.3);
}

void BatteryIcon(QPainter& p, const QRectF& r, int bars, const QColor& color, const QColor& ink) {
  p.setPen(QPen(ink, 2));
  p.setBrush(QColor(20, 24, 30));
  // The body leaves the rightmost 5 pixels free for the terminal nub. The nub is 4 pixels wide, so
  // one pixel of gap stays between them.
  p.drawRoundedRect(r.adjusted(0, 0, -5, 0), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRect(QRectF(r.right() - 4, r.center().y() - 4, 4, 8));
  // Segment width is what remains after the 5-pixel nub, 3 pixels of padding on each side and
  // three 2-pixel gaps, split four ways. For width 40: (40 − 5 − 6 − 6) / 4 = 5.75. The last
  // segment then ends at left + 3 + 3 × 7.75 + 5.75 = left + 32, which is 3 pixels inside the
  // body's right edge.
  const qreal w = (r.width() - 5 - 6 - 3 * 2) / 4;
  for (int i = 0; i < 4; ++i) {
    // The first bars segments take the given colour and the rest are drawn dim. A bars value of 0
    // leaves all four dim, and 4 or more lights all four.
    p.setBrush(i < bars ? color : QColor(52, 60, 74));
    p.drawRect(QRectF(r.left() + 3 + i * (w + 2), r.top() + 3, w, r.height() - 6));
  }
}

// A small round badge with a white tick when tick is true, or otherwise an upright stroke and dot.
void Badge(QPainter& p, const QPointF& c, const QColor& fill, bool tick) {
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(fill);
  p.drawEllipse(c, 7.5, 7.5);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (tick) {
    p.drawPolyline(QPolygonF{c + QPointF(-3.5, 0), c + QPointF(-1, 3), c + QPointF(4, -3)});
  } else {
    p.drawLine(c + QPointF(0, -4), c + QPointF(0, 1));
    p.drawPoint(c + QPointF(0, 4));
  }
}

// Draws two prongs above a rounded body with a cable below, all in one colour. Around centre (28,
// 34) it covers y 19 to 48.
void Plug(QPainter& p, const QPointF& c, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRect(QRectF(c.x() - 7, c.y() - 15, 3, 8));
  p.drawRect(QRectF(c.x() + 4, c.y() - 15, 3, 8));
  p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 8, 22, 12), 3, 3);
  p.drawRect(QRectF(c.x() - 2.5, c.y() + 4, 5, 10));
}

enum class Kind { UtilityFailure, BatteryLow, PowerRestored, BatteryRecovered, UpsFailure };

// first and second are the file names of the lit frame and the dark frame, in that order. heading,
// body and note are the three texts of the pop-up, and color tints the band, the heading and the
// button.
struct Alarm {
  const char* first;
  const char* second;
  Kind kind;
  const char* heading;
  const char* body;
  const char* note;
  QColor color;
};

void Icon(QPainter& p, Kind kind, const QColor& color, bool lit) {
  // Lit frames draw the icon in white on the coloured band. Dark frames use the alarm colour
  // blended by Mix with white, so the icon stays visible on the dark band.
  const QColor ink = lit ? Qt::white : Mix(color, Qt::white, 0.35);
  // The 40x34 box sits inside the heading band (y 15 to 57), with 3 pixels above it.
  const QRectF box(12, 18, 40, 34);
  switch (kind) {
    case Kind::UtilityFailure:
      WarningTriangle(p, box, lit ? QColor(0, 0, 0, 50) : QColor(0, 0, 0, 0), ink);
      break;
    case Kind::UpsFailure:
      WarningTriangle(p, box, lit ? QColor(0, 0, 0, 50) : QColor(0, 0, 0, 0), ink);
      break;
    case Kind::BatteryLow:
      // The low-battery icon takes pal::Red for its single bar, whatever colour the alarm carries,
      // and lightens it on lit frames.
      BatteryIcon(p, QRectF(10, 25, 40, 20), 1, lit ? pal::Red.lighter(130) : pal::Red, ink);
      break;
    case Kind::PowerRestored:
      Plug(p, QPointF(28, 34), ink);
      Badge(p, QPointF(44, 44), pal::GreenDark, true);
      break;
    case Kind::BatteryRecovered:
      BatteryIcon(p, QRectF(10, 25, 40, 20), 4, pal::Green, ink);
      Badge(p, QPointF(46, 46), pal::GreenDark, true);
      break;
  }
}

// One frame of an alarm. The first frame lights the heading band in the
// alarm's colour; the second leaves it dark with the heading in colour, so
// the pop-up flashes while both frames stay readable.
QImage AlarmFrame(const Alarm& a, bool lit, bool& ok) {
  QImage image = Canvas(kWidth, kHeight);
  QPainter p(&image);
  Smooth(p);
  Window(p, "Mainsguard – Power Alarm", kAlarmMinimizeMark, kAlarmCloseMark);
  // The band spans y 15 to 57, directly under the title's dark line. band.bottom() is 57, so the
  // one-pixel rule below is drawn at y 57.
  const QRectF band(0, 15, kWidth, 42);
  if (lit) {
    p.fillRect(band, Vertical(band.top(), band.bottom(), a.color.lighter(112), a.color.darker(135)));
    p.fillRect(QRectF(0, band.bottom(), kWidth, 1), a.color.darker(220));
  } else {
    p.fillRect(band, Vertical(band.top(), band.bottom(), QColor(36, 44, 56), QColor(26, 32, 41)));
    // On the dark frame, the alarm colour moves to this rule and to the heading text, so both
    // frames still show which alarm it is.
    p.fillRect(QRectF(0, band.bottom(), kWidth, 1), a.color);
  }
  Icon(p, a.kind, a.color, lit);
  Text(p, 62, 26, a.heading, Font(17, true), lit ? Qt::white : a.color.lighter(115));
  // The body box ends at y 102 and x 250. The note box below ends at x 196, which leaves 7 pixels
  // before the Close spot at x 203. The order of && keeps both checks running, as in About.
  ok = Paragraph(p, QRectF(14, 62, 236, 40), a.body, Font(11), QColor(232, 238, 246)) && ok;
  ok = Paragraph(p, QRectF(14, 105, 182, 32), a.note, Font(9), pal::Caption) && ok;
  // The lit frame tints the button from the alarm colour, and the dark frame uses a fixed
  // grey-blue.
  Button(p, kAlarmClose, "Close", lit ? a.color.darker(115) : QColor(70, 84, 104));
  return image;
}

}  // namespace

// Every picture is written first, and only then is the combined result reported through
// out.Fail(). One run therefore lists every text that does not fit, not just the first.
void WriteDialogs(Writer& out) {
  bool ok = true;
  out.Jpeg("About.jpg", About(ok));
  const QColor attention(224, 120, 20);
  // Each entry produces two files. Both are written by the loop below, so the file names here have
  // to be the ones the program loads.
  const Alarm alarms[] = {
      {"ac_fail_1A.jpg", "ac_fail_2A.jpg", Kind::UtilityFailure, "Utility Failure",
       "The mains power has failed. The UPS is running on battery: save your work now.",
       "With automatic shutdown on, your programs are closed before the battery runs out.", attention},
      {"battery_low_1A.jpg", "battery_low_2A.jpg", Kind::BatteryLow, "Battery Low",
       "The UPS battery is almost empty. The computer will lose power soon.",
       "Save your work and close your programs now.", pal::Red},
      {"ac_resurme_1.jpg", "ac_resurme_2.jpg", Kind::PowerRestored, "Power Restored",
       "The mains power is back. The UPS has returned to line mode and recharges its battery.",
       "A pending shutdown has been called off.", pal::GreenDark.lighter(115)},
      {"batt_recover_1.jpg", "batt_recover_2.jpg", Kind::BatteryRecovered, "Battery Recovered",
       "The battery is no longer low. The UPS can again bridge a power failure.", "No action is needed.",
       pal::GreenDark.lighter(115)},
      {"ups_fail_1a.jpg", "ups_fail_2a.jpg", Kind::UpsFailure, "UPS Failure",
       "The UPS reports an internal fault. The computer may not be protected against a power failure.",
       "Check the UPS and its connections.", pal::Red},
  };
  for (const auto& a : alarms) {
    // Lit frame first, then the dark one, each added to the same ok flag.
    out.Jpeg(a.first, AlarmFrame(a, true, ok));
    out.Jpeg(a.second, AlarmFrame(a, false, ok));
  }
  if (!ok) out.Fail();
}

}  // namespace art
