#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/picture.h"

namespace framework {

// A text over whatever lies behind it. Labels let the mouse through to what
// lies under them unless SetHitTest(true) (link labels).
class Label : public Control {
 public:
  Label(Container* parent, std::string name, const std::string& caption = {});
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  void SetFont(const Font& font);
  const Font& GetFont() const { return font_; }
  void SetColor(Color color);  // the text colour
  // Fixed width with the text aligned in it; otherwise the label sizes itself to its text.
  void SetAlignment(Alignment alignment, int width);
  Alignment GetAlignment() const { return alignment_; }
  void SetHitTest(bool hitTest);
  // A filled background instead of a transparent one.
  void SetBackground(Color color);

 private:
  void Relayout();
  std::string caption_;
  Font font_;
  Alignment alignment_ = Alignment::Left;
  bool autoSize_ = true;
  bool fontApplied_ = false;
  // Sizes of the captions shown lately in this font. A label that flips
  // between a few texts (the transport window's link name, several times a
  // second while the port scan runs) measures each once, not at every change.
  struct MeasuredCaption {
    std::string caption;
    int width, height;
  };
  std::vector<MeasuredCaption> measured_;
};

// A picture control; empty ones serve as click areas.
class Image : public Control {
 public:
  Image(Container* parent, std::string name);
  void LoadFromFile(const std::string& fileName);
  void SetPicture(const Picture& picture);
  const Picture& GetPicture() const { return picture_; }
  Picture& GetPicture() { return picture_; }
  // Stretch the picture to the control instead of drawing it at its size.
  void SetStretch(bool stretch);
  // Bitmap transparency: the colour of the lower left pixel lets the background through.
  void SetTransparent(bool transparent);
  // The control takes the size of its picture when one is loaded.
  void SetAutoSize(bool autoSize);
  bool Stretch() const { return stretch_; }
  bool Transparent() const { return transparent_; }

 private:
  void PictureChanged();
  Picture picture_;
  bool stretch_ = false, transparent_ = false, autoSize_ = false;
};

enum class ShapeKind { Rectangle, Circle, Ellipse };

class Shape : public Control {
 public:
  Shape(Container* parent, std::string name, ShapeKind kind = ShapeKind::Rectangle);
  void SetBrushColor(Color color);
  Color BrushColor() const { return brush_; }
  void SetPenColor(Color color);
  Color PenColor() const { return pen_; }
  ShapeKind Kind() const { return kind_; }

 private:
  ShapeKind kind_;
  Color brush_ = colors::White, pen_ = colors::Black;
};

// A panel: a container with a fill colour and no bevel.
class Panel : public Container {
 public:
  Panel(Container* parent, std::string name);
  void SetColor(Color color);
  // A raised inner bevel, as the closing pop-up has.
  void SetRaisedBevel(bool raised);
};

// A thin etched line.
class Bevel : public Control {
 public:
  Bevel(Container* parent, std::string name);
};

class Edit : public Control {
 public:
  Edit(Container* parent, std::string name, const std::string& text = {});
  std::string Text() const;
  void SetText(const std::string& text);
  void SetMaxLength(int length);
  void SetBorderless(bool borderless);
  void SetColor(Color background);
  void SetFont(const Font& font);
  void SelectAll();
  // Moves the selected text to the clipboard.
  void CutToClipboard();
  // On X11 a program pastes by asking the clipboard's owner for the text,
  // and this program answers only while its event loop runs. Runs it (no
  // user input) until a program has taken the text, for at most timeoutMs;
  // true when one did. False at once where there is no X11.
  static bool ServeClipboard(int timeoutMs);
  void SetFocus();
  bool Focused() const;

  NotifyEvent OnChange;
  NotifyEvent OnExit;
  // The character typed (13 for Enter); the handler may change it, 0 drops it.
  std::function<void(char& key)> OnKeyPress;
};

class Button : public Control {
 public:
  Button(Container* parent, std::string name, const std::string& caption);
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  void SetFont(const Font& font);
  // Runs OnClick as a user's click does (only while enabled and visible).
  void Click();
};

// A button that stays down; buttons of one group index in the same parent are
// exclusive, and once one of them is down one always is.
class SpeedButton : public Control {
 public:
  SpeedButton(Container* parent, std::string name, int groupIndex = 0);
  bool Down() const { return down_; }
  void SetDown(bool down);
  void SetCaption(const std::string& caption);
  void SetGlyph(const Picture& glyph);
  void SetFont(const Font& font);
  void Click();

 private:
  bool down_ = false;
  int group_;
  std::string caption_;
  Picture glyph_;
  friend class SpeedButtonWidget;
};

class RadioButton : public Control {
 public:
  RadioButton(Container* parent, std::string name, const std::string& caption);
  bool Checked() const;
  void SetChecked(bool checked);
  void SetFont(const Font& font);
  void SetColor(Color background);
  void Click();
};

class CheckBox : public Control {
 public:
  CheckBox(Container* parent, std::string name, const std::string& caption);
  bool Checked() const;
  void SetChecked(bool checked);
  void SetFont(const Font& font);
  std::string Caption() const;
};

}  // namespace framework
