/*
 * Implements the drawing helpers and the picture writer declared in the header. The painting
 * helpers wrap their work in save and restore, so the caller's pen, brush and font come back as
 * they were; Smooth is the one that changes the painter for good. Button, MinimizeMark and
 * CloseMark are built on Plate, and Button adds CentredText. Writer saves each picture into its
 * folder and keeps one ok flag that a failed save or Fail clears, so a generator can write
 * everything and check once at the end.
 */
#include "tools/artwork/art.h"

#include <QRadialGradient>
#include <cstdio>

namespace art {

QFont Font(int pixels, bool bold, qreal letterSpacing) {
  QFont f("Arial");
  f.setPixelSize(pixels);
  f.setBold(bold);
  // A spacing of 0 leaves Qt's default; any other value adds that many pixels between letters.
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

void Smooth(QPainter& p) { p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing); }

QPainterPath Rounded(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  return g;
}

QColor Mix(const QColor& a, const QColor& b, qreal t) {
  // Each channel is interpolated on its own: t = 0 gives a and t = 1 gives b. A red of 200 mixed
  // 0.15 toward white's 255 comes out near 208. The alpha of both inputs is ignored, so the result
  // is opaque.
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

void Recess(QPainter& p, const QRectF& r, qreal radius, const QColor& fill) {
  p.save();
  p.setPen(Qt::NoPen);
  // The light lower edge first, then the dark body one pixel higher.
  p.setBrush(pal::WellEdge);
  p.drawPath(Rounded(r.adjusted(0, 1, 0, 1), radius));
  p.setBrush(pal::EdgeDark);
  p.drawPath(Rounded(r, radius));
  p.setBrush(fill);
  // The fill is inset one pixel and its radius cut by one, but not below zero, so it stays
  // concentric. What remains of the dark body is a one-pixel rim on top and sides, and the
  // lower-edge layer shows one pixel below r.
  p.drawPath(Rounded(r.adjusted(1, 1, -1, -1), qMax<qreal>(0, radius - 1)));
  p.restore();
}

void Plate(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(pal::EdgeDark);
  // This dark layer is one pixel taller than r and shows below it as the lower edge. The lightened
  // top colour covers r, and the gradient starts one pixel lower, leaving the light layer's top
  // row as the highlight.
  p.drawPath(Rounded(r.adjusted(0, 0, 0, 1), radius));
  p.setBrush(top.lighter(135));
  p.drawPath(Rounded(r, radius));
  p.setBrush(Vertical(r.top(), r.bottom(), top, bottom));
  p.drawPath(Rounded(r.adjusted(0, 1, 0, 0), radius));
  p.restore();
}

void Text(QPainter& p, qreal x, qreal y, const QString& text, const QFont& font, const QColor& color) {
  p.save();
  p.setFont(font);
  p.setPen(color);
  // The box only positions the text, with its top-left at x, y. A width of 1000 and a height of
  // two lines leave room for any single line, so nothing is wrapped or cut.
  p.drawText(QRectF(x, y, 1000, font.pixelSize() * 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  p.restore();
}

void CentredText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color) {
  p.save();
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
  p.restore();
}

void Glow(QPainter& p, const QPointF& centre, qreal radius, const QColor& color, int alpha) {
  QRadialGradient g(centre, radius);
  QColor inner = color, outer = color;
  inner.setAlpha(alpha);
  outer.setAlpha(0);
  g.setColorAt(0, inner);
  g.setColorAt(1, outer);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(centre, radius, radius);
  p.restore();
}

QPainterPath ShieldPath(const QRectF& r, bool withBolt) {
  const qreal w = r.width(), h = r.height();
  // Points are fractions of r, so the shape scales to any box. The curves run from the top centre
  // to the right shoulder at 12 % of the height, down to the tip at the bottom centre, and back
  // along the mirrored left side; in a 100 by 120 box the shoulders sit at y 14.4.
  auto at = [&](qreal fx, qreal fy) { return QPointF(r.left() + fx * w, r.top() + fy * h); };
  QPainterPath shield;
  shield.moveTo(at(0.5, 0));
  shield.cubicTo(at(0.68, 0.1), at(0.85, 0.12), at(1, 0.12));
  shield.cubicTo(at(1, 0.55), at(0.85, 0.82), at(0.5, 1));
  shield.cubicTo(at(0.15, 0.82), at(0, 0.55), at(0, 0.12));
  shield.cubicTo(at(0.15, 0.12), at(0.32, 0.1), at(0.5, 0));
  if (!withBolt) return shield;
  QPainterPath bolt;
  bolt.moveTo(at(0.58, 0.16));
  bolt.lineTo(at(0.28, 0.56));
  bolt.lineTo(at(0.48, 0.56));
  bolt.lineTo(at(0.4, 0.86));
  bolt.lineTo(at(0.74, 0.44));
  bolt.lineTo(at(0.53, 0.44));
  bolt.closeSubpath();
  return shield.subtracted(bolt);
}

void Shield(QPainter& p, const QRectF& r) {
  p.save();
  // White under the shield shows through as the bolt.
  p.setPen(QPen(QColor(10, 60, 30), qMax<qreal>(1, r.width() / 16)));
  p.setBrush(Qt::white);
  p.drawPath(ShieldPath(r, false));
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, QColor(120, 236, 150));
  g.setColorAt(0.5, pal::Green);
  g.setColorAt(1, QColor(20, 128, 64));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(ShieldPath(r, true));
  p.restore();
}

void MinimizeMark(QPainter& p, const QRectF& r) {
  Plate(p, r, 2.5, QColor(86, 100, 122), QColor(50, 60, 76));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(235, 240, 246));
  // The bar is rounded to whole pixels so it lands on the pixel grid and stays sharp. A 14-pixel
  // mark gets a 7-pixel bar.
  const qreal barW = qRound(r.width() * 0.5);
  p.drawRect(QRectF(qRound(r.center().x() - barW / 2), qRound(r.bottom() - r.height() * 0.38), barW, 2));
  p.restore();
}

void CloseMark(QPainter& p, const QRectF& r) {
  Plate(p, r, 2.5, QColor(214, 78, 66), QColor(150, 36, 30));
  p.save();
  p.setPen(QPen(QColor(255, 244, 240), 1.6, Qt::SolidLine, Qt::RoundCap));
  const qreal m = r.width() * 0.3;
  p.drawLine(r.topLeft() + QPointF(m, m), r.bottomRight() - QPointF(m, m));
  p.drawLine(QPointF(r.right() - m, r.top() + m), QPointF(r.left() + m, r.bottom() - m));
  p.restore();
}

void Button(QPainter& p, const QRectF& r, const QString& caption, const QColor& accent) {
  Plate(p, r, 4, Mix(accent, Qt::white, 0.15), accent.darker(150));
  CentredText(p, r.translated(0, 0.5), caption, Font(11, true), Qt::white);
}

QImage Canvas(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

void Writer::Jpeg(const QString& name, const QImage& image) {
  if (!image.convertToFormat(QImage::Format_RGB32).save(folder_ + "/" + name, "JPEG", 95)) Report(name);
}

void Writer::Bmp(const QString& name, const QImage& image) {
  // 24-bit rows: the program copies pixels from them three bytes at a time.
  if (!image.convertToFormat(QImage::Format_RGB888).save(folder_ + "/" + name, "BMP")) Report(name);
}

void Writer::Report(const QString& name) {
  std::fprintf(stderr, "mg_artwork: cannot write %s/%s\n", qPrintable(folder_), qPrintable(name));
  // Nothing sets ok_ back to true, so one failure marks the whole run.
  ok_ = false;
}

}  // namespace art
