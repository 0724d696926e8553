/*
 * Wraps a QProgressBar whose range and value follow min_, max_ and position_; each setter stores
 * its value, then Update clamps the position and pushes all three to the widget.
 */
#include "framework/progress_bar.h"

#include <QProgressBar>
#include <algorithm>

namespace framework {

ProgressBar::ProgressBar(Container* parent, std::string name) : Control(parent, std::move(name)) {
  auto* w = new QProgressBar;
  w->setTextVisible(false);
  Attach(w);
  Update();
}

void ProgressBar::SetMin(int min) {
  min_ = min;
  max_ = std::max(max_, min_);
  Update();
}

void ProgressBar::SetMax(int max) {
  max_ = max;
  min_ = std::min(min_, max_);
  Update();
}

void ProgressBar::SetPosition(int position) {
  position_ = position;
  Update();
}

void ProgressBar::Update() {
  // Clamped here, so the stored position also moves when the range shrinks: position 80, then
  // SetMax(50), leaves 50.
  position_ = std::clamp(position_, min_, max_);
  auto* w = static_cast<QProgressBar*>(Widget());
  w->setRange(min_, max_);
  w->setValue(position_);
}

}  // namespace framework
