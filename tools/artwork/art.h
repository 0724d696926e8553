#pragma once
// Shared palette, window geometry and drawing helpers of the artwork generator.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <functional>

namespace art {

// ---- Palette. One theme for every picture: graphite frame, light grey pages,
// green for healthy power, amber for attention, red for faults.
namespace pal {
inline const QColor FrameTop{54, 65, 82};
inline const QColor FrameBottom{27, 32, 41};
inline const QColor EdgeLight{104, 120, 142};
inline const QColor EdgeDark{9, 11, 15};
inline const QColor Well{17, 21, 28};      // recessed areas under white text and lamps
inline const QColor WellEdge{62, 73, 90};  // lit lower edge of a recess
inline const QColor Caption{150, 166, 188};
inline const QColor Cell{21, 26, 34};        // the indicator cells; the lamps are drawn on it
inline const QColor Page{0xD8, 0xD8, 0xD8};  // the settings sub-pages' own fill
inline const QColor PageText{100, 100, 100};
inline const QColor Green{64, 206, 112};
inline const QColor GreenDark{22, 120, 60};
inline const QColor Amber{255, 178, 36};
inline const QColor AmberDark{160, 96, 0};
inline const QColor Red{234, 60, 50};
inline const QColor RedDark{140, 20, 18};
inline const QColor Blue{72, 164, 255};
inline const QColor BlueDark{20, 84, 170};
inline const QColor Idle{66, 77, 92};
inline const QColor AvrPath{250, 206, 60};      // the diagram's boosted or bucked mains
inline const QColor BatteryPath{255, 126, 40};  // the diagram's battery power
inline const QColor DiagramTop{26, 32, 42};
inline const QColor DiagramBottom{17, 21, 28};
}  // namespace pal

// ---- Where the program puts its controls over the pictures (window pixels).
namespace layout {
constexpr int kTabLefts[4] = {51, 137, 223, 307};
constexpr int kTabTop = 23, kTabWidth = 77, kTabHeight = 13;
constexpr int kSegmentLefts[11] = {390, 405, 422, 438, 455, 471, 488, 505, 522, 539, 555};
constexpr int kSegmentHeights[11] = {2, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31};
constexpr int kSegmentWidth = 12;
constexpr int kCapacityBottom = 127, kLoadBottom = 174;
constexpr QPoint kIconSlots[4] = {{53, 238}, {146, 238}, {53, 304}, {146, 304}};  // mode, status, battery, AC
constexpr int kIconSize = 26;
constexpr QRect kPage{31, 53, 292, 150};
constexpr QRect kDiagram{266, 230, 343, 150};
constexpr QRect kTimer{489, 348, 120, 29};
constexpr QRect kLinkBar{54, 361, 102, 8};
constexpr QPoint kInLabel{10, 60}, kOutLabel{314, 60}, kBadge{304, 14};  // inside the diagram
constexpr int kLinkStripWidth = 194, kLinkStripHeight = 8;               // 23 steps of 4 pixels + 102
}  // namespace layout

QFont Font(int pixels, bool bold = false, qreal letterSpacing = 0);

// A painter with antialiasing for shapes and text.
void Smooth(QPainter& p);
QPainterPath Rounded(const QRectF& r, qreal radius);
QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to);
QColor Mix(const QColor& a, const QColor& b, qreal t);

// A recess: dark fill, dark upper edge, light lower edge.
void Recess(QPainter& p, const QRectF& r, qreal radius, const QColor& fill = pal::Well);
// A raised plate: gradient fill with a light upper and dark lower edge.
void Plate(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom);
// Text with its top-left corner at x, y of the font's line box.
void Text(QPainter& p, qreal x, qreal y, const QString& text, const QFont& font, const QColor& color);
void CentredText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color);
// Soft round glow (light sources, lamps).
void Glow(QPainter& p, const QPointF& centre, qreal radius, const QColor& color, int alpha);

// The product mark: a shield with a lightning bolt cut out of it, fitted into r.
QPainterPath ShieldPath(const QRectF& r, bool withBolt);
void Shield(QPainter& p, const QRectF& r);
// The small window marks shared by the main window, the about box and the alarms.
void MinimizeMark(QPainter& p, const QRectF& r);
void CloseMark(QPainter& p, const QRectF& r);
void Button(QPainter& p, const QRectF& r, const QString& caption, const QColor& accent);

// Writes the pictures into one folder and remembers the first failure.
class Writer {
 public:
  explicit Writer(const QString& folder) : folder_(folder) {}
  void Jpeg(const QString& name, const QImage& image);
  void Bmp(const QString& name, const QImage& image);
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }
  const QString& folder() const { return folder_; }

 private:
  void Report(const QString& name);
  QString folder_;
  bool ok_ = true;
};

// A blank picture of the given size, opaque.
QImage Canvas(int width, int height, const QColor& fill = Qt::black);

// The parts of the generator, one per kind of picture.
void WriteFrame(Writer& out);
void WriteIndicators(Writer& out);
void WriteDiagrams(Writer& out);
void WriteDialogs(Writer& out);

// The frame as drawn before it is written, for the indicator icons (which sit on it).
QImage MainFrame();
// The block diagrams' background; the labels laid over a diagram paint it too, so they sit seamlessly.
void DiagramBackground(QPainter& p, const QRect& diagramArea);

}  // namespace art
