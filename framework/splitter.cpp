/*
 * Gives Splitter a widget that paints in the window colour and turns a left-button drag into
 * MoveTo calls. MoveTo clamps the bar's left edge so that each side keeps minSize_ pixels, moves
 * the bar, and reports the new edge through OnMoved.
 */
#include "framework/splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "framework/guard.h"

namespace framework {

namespace {
class SplitterWidget : public QWidget {
 public:
  explicit SplitterWidget(Splitter* splitter) : splitter_(splitter) { setCursor(Qt::SplitHCursor); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) grab_ = e->position().toPoint().x();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (grab_ >= 0 && (e->buttons() & Qt::LeftButton)) splitter_->MoveTo(x() + e->position().toPoint().x() - grab_);
  }
  void mouseReleaseEvent(QMouseEvent*) override { grab_ = -1; }

 private:
  Splitter* splitter_;
  int grab_ = -1;
};
}  // namespace

Splitter::Splitter(Container* parent, std::string name) : Control(parent, std::move(name)) {
  Attach(new SplitterWidget(this));
}

void Splitter::MoveTo(int left) {
  QWidget* parent = Widget()->parentWidget();
  const int parentWidth = parent ? parent->width() : left + Width() + minSize_;
  // Parent 500 wide, bar 6, minimum 30: left stays within 30..464; the max keeps the range valid
  // when the parent is too narrow.
  left = std::clamp(left, minSize_, std::max(minSize_, parentWidth - Width() - minSize_));
  if (left == Left()) return;
  SetLeft(left);
  if (OnMoved) RunGuarded([&] { OnMoved(left); });
}

}  // namespace framework
