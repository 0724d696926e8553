#pragma once
#include <string>
#include <vector>

#include "framework/control.h"

namespace framework {

// A multi-line text of whole lines with a vertical scroll bar, shown read-only
// (the program's logs). OnChange runs after every change, made by the program
// or not, as the class library's memo does.
class Memo : public Control {
 public:
  Memo(Container* parent, std::string name);
  void Add(const std::string& line);
  void Clear();
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetColor(Color background);

  NotifyEvent OnChange;

 private:
  void Changed();
  void Sync();
  std::vector<std::string> lines_;
  bool stale_ = false;  // lines the widget has not been given yet
  friend class MemoShowWatcher;
};

}  // namespace framework
