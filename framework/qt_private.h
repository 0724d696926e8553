/*
 * Converts the framework's plain colour, string and font values to and from Qt's, and defines the
 * QImage that backs Picture.
 */
#pragma once
// Inside the framework only: the Qt side of its classes.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "framework/picture.h"
#include "framework/types.h"

namespace framework {

struct Picture::Impl {
  QImage image;
  bool bitmap = false;
};

// Splits 0xRRGGBB into bytes: 0x3366CC gives red 0x33, green 0x66, blue 0xCC, fully opaque.
inline QColor ToQColor(Color c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
inline Color FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }
// The explicit size keeps embedded zero bytes; both directions go through the local 8-bit
// encoding.
inline QString ToQString(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<int>(s.size())); }
inline std::string FromQString(const QString& s) { return s.toLocal8Bit().toStdString(); }

inline QFont ToQFont(const Font& f) {
  QFont q(ToQString(f.family));
  q.setPixelSize(f.pixelSize);
  q.setBold(f.bold);
  q.setStyleHint(QFont::SansSerif);
  return q;
}

}  // namespace framework
