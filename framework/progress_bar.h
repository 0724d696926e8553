#pragma once
#include <string>

#include "framework/control.h"

namespace framework {

// A smooth progress bar; the position always stays between minimum and maximum.
class ProgressBar : public Control {
 public:
  ProgressBar(Container* parent, std::string name);
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }

 private:
  void Update();
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace framework
