#pragma once
#include <string>

#include "framework/control.h"

namespace framework {

// A caption on a filled strip of fixed size (a heading above a log).
class StaticText : public Control {
 public:
  StaticText(Container* parent, std::string name, const std::string& caption = {});
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  void SetColor(Color background);
  Color GetColor() const { return color_; }
  void SetFont(const Font& font);
  const Font& GetFont() const { return font_; }

 private:
  std::string caption_;
  Color color_ = 0xF0F0F0;
  Font font_;
  friend class StaticTextWidget;
};

}  // namespace framework
