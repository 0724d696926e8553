#pragma once
#include <functional>
#include <string>

#include "framework/control.h"

namespace framework {

// A vertical bar the user drags sideways to share the width between the
// controls on its two sides; the form lays them out again in OnMoved with the
// bar's new left edge.
class Splitter : public Control {
 public:
  Splitter(Container* parent, std::string name);
  // The smallest width each side keeps.
  void SetMinSize(int pixels) { minSize_ = pixels; }
  int MinSize() const { return minSize_; }
  // Moves the bar as a drag would (kept inside the parent and the minimum sizes).
  void MoveTo(int left);

  std::function<void(int left)> OnMoved;

 private:
  int minSize_ = 30;
};

}  // namespace framework
