/*
 * Implements the concrete controls on custom-painted or stock toolkit widgets, each built in its
 * constructor and passed to Attach. Labels, images, shapes, panels, bevels and speed buttons paint
 * themselves from their control's state, so their setters store a value and request a repaint.
 * Edit fields note when they are entered and run OnExit when left. Buttons first call
 * LeaveFocusedField, so a field's exit check runs before the button acts and can still disable or
 * hide it. Edit::ServeClipboard runs a local event loop until another client asks for the
 * clipboard's contents or the time runs out.
 */
#include "framework/controls.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "framework/form.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

// After the toolkit's headers: Xlib-style names must not meet them first.
#include <xcb/xcb.h>

namespace framework {

void DisableMouseClicks(Control* control);
Control* ControlOf(QObject* widget);

namespace {

class LabelWidget : public QWidget {
 public:
  // Mouse events pass through to whatever lies beneath until SetHitTest turns this off.
  explicit LabelWidget(Label* label) : label_(label) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  bool hasBackground = false;
  QColor background;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (hasBackground) p.fillRect(rect(), background);
    p.setFont(font());  // kept in step with the label's font by Relayout
    // A disabled label, or one inside a disabled parent, is painted grey whatever its font colour.
    p.setPen(isEnabled() ? ToQColor(label_->GetFont().color) : QColor(128, 128, 128));
    const Alignment a = label_->GetAlignment();
    // The caption is drawn on one line from the top edge, placed across the width by the label's
    // alignment.
    const int flags = Qt::AlignTop | Qt::TextSingleLine |
                      (a == Alignment::Center ? Qt::AlignHCenter : a == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(rect(), flags, ToQString(label_->Caption()));
  }

 private:
  Label* label_;
};

class ImageWidget : public QWidget {
 public:
  explicit ImageWidget(Image* image) : image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const Picture& pic = image_->GetPicture();
    // An empty picture paints nothing at all.
    if (pic.Empty()) return;
    QPainter p(this);
    QImage img = pic.impl().image;
    if (image_->Transparent() && pic.IsBitmap()) {
      // Bitmap transparency: the lower left pixel's colour is the see-through colour.
      QImage argb = img.convertToFormat(QImage::Format_ARGB32);
      // For example, a 32 by 16 bitmap takes its key from pixel (0, 15). Every pixel with that
      // RGB, alpha ignored, becomes fully transparent zero.
      QRgb key = argb.pixel(0, argb.height() - 1);
      for (int y = 0; y < argb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
          if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
      }
      img = argb;
    }
    // Stretch scales the image to the widget's rectangle; otherwise it is drawn at its own size
    // from the top-left corner and clipped by the widget.
    if (image_->Stretch())
      p.drawImage(rect(), img);
    else
      p.drawImage(0, 0, img);
  }

 private:
  Image* image_;
};

class ShapeWidget : public QWidget {
 public:
  explicit ShapeWidget(Shape* shape) : shape_(shape) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(ToQColor(shape_->PenColor()), 1));
    p.setBrush(ToQColor(shape_->BrushColor()));
    // One pixel off the right and bottom keeps the 1-pixel outline inside the widget.
    QRect r = rect().adjusted(0, 0, -1, -1);
    switch (shape_->Kind()) {
      case ShapeKind::Rectangle:
        p.drawRect(r);
        break;
      case ShapeKind::Circle: {
        // The circle takes the smaller side and is centred. For example, a 41 by 21 widget gives r
        // 40 by 20 and d 20, so the circle is drawn at (10, 0).
        int d = std::min(r.width(), r.height());
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(QRect(r.x() + (r.width() - d) / 2, r.y() + (r.height() - d) / 2, d, d));
        break;
      }
      case ShapeKind::Ellipse:
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(r);
        break;
    }
  }

 private:
  Shape* shape_;
};

class PanelWidget : public QWidget {
 public:
  // The face colour until SetColor replaces it.
  QColor color = QColor(0xD8, 0xD8, 0xD8);
  bool raised = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), color);
    // White on the top and left edges and grey on the bottom and right, drawn over the fill.
    if (raised) {
      QRect r = rect().adjusted(0, 0, -1, -1);
      p.setPen(Qt::white);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(QColor(128, 128, 128));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
  }
};

class BevelWidget : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    // A grey line over a white one across the top two rows, whatever the widget's height.
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(Qt::white);
    p.drawLine(0, 1, width() - 1, 1);
  }
};

class EditWidget : public QLineEdit {
 public:
  explicit EditWidget(Edit* edit) : edit_(edit) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Any key press counts as entering the field, even one the handler swallows.
    entered = true;
    if (edit_->OnKeyPress && !e->text().isEmpty()) {
      // Return and Enter become a carriage return; any other key uses the first Latin-1 byte of
      // its text, which is '?' for a character outside Latin-1.
      char key = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? '\r' : e->text().toLatin1().at(0);
      char original = key;
      RunGuarded([&] { edit_->OnKeyPress(key); });
      // The handler sets key to zero to swallow it, or to another character to type that one
      // instead. An unchanged key, or one with no handler or no text, goes through normal editing.
      if (key == 0) return;
      if (key != original) {
        insert(QString(QChar(key)));
        return;
      }
    }
    QLineEdit::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    entered = true;
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Leaving the field means focus going to another control of the window;
    // the window losing the focus (another window, a menu, a message box)
    // leaves the field where it is.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    Leave();
  }

 public:
  // Called on focus loss and by LeaveFocusedField; the exit count lets a caller tell whether a
  // focus change has already run it.
  void Leave() {
    entered = false;
    ++exits;
    if (edit_->OnExit) RunGuarded(edit_->OnExit);
  }
  // Given the focus and not left since; the toolkit moves the focus of a
  // window that is not active without telling the field.
  bool entered = false;
  int exits = 0;

 private:
  Edit* edit_;
};

// A button about to act takes the focus first, so the field being edited is
// left and its exit check reads the text before the button's action does.
void LeaveFocusedField(QWidget* button) {
  QWidget* window = button->window();
  // Moving the focus to the button normally leaves the focused field through focusOutEvent. Only
  // when the count shows that did not happen is the exit run here, so it does not run twice.
  if (auto* field = dynamic_cast<EditWidget*>(window->focusWidget()); field && field != button) {
    const int before = field->exits;
    button->setFocus(Qt::MouseFocusReason);
    if (field->exits == before) field->Leave();
    return;
  }
  // No field holds the window's focus, as in a window that is not active, so each field still
  // marked entered is left.
  for (auto* field : window->findChildren<EditWidget*>())
    if (field->entered) field->Leave();
}

class ButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Only a left press runs the exit check; other buttons go straight to the toolkit.
    if (e->button() == Qt::LeftButton) {
      LeaveFocusedField(this);
      if (!isEnabled() || !isVisible()) return;  // the exit check turned the button off
    }
    QPushButton::mousePressEvent(e);
  }
};

}  // namespace

// ---- Label

Label::Label(Container* parent, std::string name, const std::string& caption)
    : Control(parent, std::move(name)), caption_(caption) {
  Attach(new LabelWidget(this));
  // Relayout applies the font and, while auto-size is on, sizes the widget to the caption.
  Relayout();
}

void Label::Relayout() {
  auto* w = Widget();
  // The toolkit font is set only after a font change, and sizes measured with the old font are
  // dropped then.
  if (!fontApplied_) {
    w->setFont(ToQFont(font_));
    fontApplied_ = true;
    measured_.clear();
  }
  if (autoSize_) {
    // Up to eight caption sizes are kept, the oldest dropped first, so a label that switches
    // between a few captions measures each one only once.
    constexpr std::size_t kMeasuredCaptions = 8;
    auto known = std::find_if(measured_.begin(), measured_.end(),
                              [this](const MeasuredCaption& m) { return m.caption == caption_; });
    if (known == measured_.end()) {
      QFontMetrics fm(ToQFont(font_));
      if (measured_.size() >= kMeasuredCaptions) measured_.erase(measured_.begin());
      // The width is at least 1, so an empty caption still gives a widget one pixel wide.
      measured_.push_back({caption_, std::max(1, fm.horizontalAdvance(ToQString(caption_))), fm.height()});
      known = measured_.end() - 1;
    }
    w->resize(known->width, known->height);
  }
  w->update();
}

void Label::SetCaption(const std::string& caption) {
  // An unchanged caption is neither measured nor repainted.
  if (caption == caption_) return;
  caption_ = caption;
  Relayout();
}

void Label::SetFont(const Font& font) {
  font_ = font;
  fontApplied_ = false;
  Relayout();
}

void Label::SetColor(Color color) {
  font_.color = color;
  // Only the pen colour changes, so the size and the measured captions are left alone.
  Widget()->update();
}

void Label::SetAlignment(Alignment alignment, int width) {
  alignment_ = alignment;
  // Fixed width from now on. The height comes from the current font here, and a later SetFont
  // leaves the size as it is.
  autoSize_ = false;
  QFontMetrics fm(ToQFont(font_));
  Widget()->resize(width, fm.height());
  Relayout();
}

void Label::SetHitTest(bool hitTest) { Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, !hitTest); }

void Label::SetBackground(Color color) {
  // The cast holds because the constructor attached a LabelWidget.
  auto* w = static_cast<LabelWidget*>(Widget());
  w->hasBackground = true;
  w->background = ToQColor(color);
  w->update();
}

// ---- Image

Image::Image(Container* parent, std::string name) : Control(parent, std::move(name)) { Attach(new ImageWidget(this)); }

void Image::LoadFromFile(const std::string& fileName) {
  Picture p;
  p.LoadFromFile(fileName);
  SetPicture(p);
}

void Image::SetPicture(const Picture& picture) {
  picture_ = picture;
  PictureChanged();
}

void Image::PictureChanged() {
  // With auto-size on, the widget takes the picture's size; an empty picture keeps the size it
  // had.
  if (autoSize_ && !picture_.Empty()) Widget()->resize(picture_.Width(), picture_.Height());
  Widget()->update();
}

void Image::SetStretch(bool stretch) {
  stretch_ = stretch;
  Widget()->update();
}

void Image::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Widget()->update();
}

void Image::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  // Turning auto-size on resizes the widget to the current picture at once.
  PictureChanged();
}

// ---- Shape

Shape::Shape(Container* parent, std::string name, ShapeKind kind) : Control(parent, std::move(name)), kind_(kind) {
  Attach(new ShapeWidget(this));
}

void Shape::SetBrushColor(Color color) {
  if (brush_ == color) return;
  brush_ = color;
  Widget()->update();
}

void Shape::SetPenColor(Color color) {
  pen_ = color;
  Widget()->update();
}

// ---- Panel, Bevel

Panel::Panel(Container* parent, std::string name) : Container(parent, std::move(name)) { Attach(new PanelWidget); }

void Panel::SetColor(Color color) {
  static_cast<PanelWidget*>(Widget())->color = ToQColor(color);
  Widget()->update();
}

void Panel::SetRaisedBevel(bool raised) {
  static_cast<PanelWidget*>(Widget())->raised = raised;
  Widget()->update();
}

Bevel::Bevel(Container* parent, std::string name) : Control(parent, std::move(name)) { Attach(new BevelWidget); }

// ---- Edit

Edit::Edit(Container* parent, std::string name, const std::string& text) : Control(parent, std::move(name)) {
  auto* w = new EditWidget(this);
  w->setText(ToQString(text));
  Attach(w);
  // The initial text is set before this connection, so creating the field fires no OnChange; later
  // SetText calls fire it just as typing does.
  QObject::connect(w, &QLineEdit::textChanged, [this] {
    if (OnChange) RunGuarded(OnChange);
  });
}

std::string Edit::Text() const { return FromQString(static_cast<QLineEdit*>(Widget())->text()); }
void Edit::SetText(const std::string& text) { static_cast<QLineEdit*>(Widget())->setText(ToQString(text)); }
void Edit::SetMaxLength(int length) { static_cast<QLineEdit*>(Widget())->setMaxLength(length); }
void Edit::SetBorderless(bool borderless) { static_cast<QLineEdit*>(Widget())->setFrame(!borderless); }

void Edit::SetColor(Color background) {
  auto* w = Widget();
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, ToQColor(background));
  w->setPalette(pal);
}

void Edit::SetFont(const Font& font) {
  auto* w = Widget();
  w->setFont(ToQFont(font));
  QPalette pal = w->palette();
  pal.setColor(QPalette::Text, ToQColor(font.color));
  w->setPalette(pal);
}

void Edit::SelectAll() { static_cast<QLineEdit*>(Widget())->selectAll(); }
void Edit::CutToClipboard() { static_cast<QLineEdit*>(Widget())->cut(); }

namespace {

// Sees the requests for the clipboard's contents (not those for the list of
// forms it comes in) go by; the toolkit answers them.
class ClipboardRequests : public QAbstractNativeEventFilter {
 public:
  // formsOnly holds the targets that only ask which forms are offered; requests for those do not
  // count as taking the contents.
  ClipboardRequests(xcb_atom_t clipboard, std::initializer_list<xcb_atom_t> formsOnly)
      : clipboard_(clipboard), formsOnly_(formsOnly) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client; masking it off lets such
    // requests count too.
    if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) return false;
    auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
    if (request->selection == clipboard_ &&
        std::find(formsOnly_.begin(), formsOnly_.end(), request->target) == formsOnly_.end() && onTaken)
      onTaken();
    // Always false, so the toolkit still answers the request itself.
    return false;
  }
  std::function<void()> onTaken;

 private:
  xcb_atom_t clipboard_;
  std::vector<xcb_atom_t> formsOnly_;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  // A failed reply gives NONE, and free accepts the null reply.
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

}  // namespace

bool Edit::ServeClipboard(int timeoutMs) {
  // Works only on the X11 platform; anywhere else, or without a connection, it returns false at
  // once.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  // The four atoms are interned on every call, each with its own round trip to the server.
  ClipboardRequests requests(Atom(c, "CLIPBOARD"), {Atom(c, "TARGETS"), Atom(c, "TIMESTAMP"), Atom(c, "MULTIPLE")});
  QEventLoop loop;
  bool taken = false;
  // Quit once the toolkit has answered the request, which it does right after the filter saw it.
  requests.onTaken = [&] {
    taken = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  };
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  QCoreApplication::instance()->installNativeEventFilter(&requests);
  timeout.start(timeoutMs);
  // User input is held back while waiting, so nobody can act on the window during the wait; timers
  // and other events still run.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QCoreApplication::instance()->removeNativeEventFilter(&requests);
  // Pushes the toolkit's queued answer out to the server before returning.
  xcb_flush(c);
  return taken;
}
void Edit::SetFocus() {
  Widget()->setFocus();
  // Marked entered directly, because the toolkit may move the focus of a window that is not active
  // without a focus-in event.
  static_cast<EditWidget*>(Widget())->entered = true;
}
bool Edit::Focused() const { return Widget()->hasFocus(); }

// ---- Button

Button::Button(Container* parent, std::string name, const std::string& caption) : Control(parent, std::move(name)) {
  auto* w = new ButtonWidget(ToQString(caption));
  // Pressing the button takes the focus, which runs the exit check of a text
  // field being edited before the button acts on its text.
  w->setFocusPolicy(Qt::StrongFocus);
  Attach(w);
  // Clicks come from the clicked signal, so the forwarder's own click is turned off and OnClick
  // does not run twice.
  DisableMouseClicks(this);
  QObject::connect(w, &QPushButton::clicked, [this] {
    if (OnClick) RunGuarded(OnClick);
  });
}

void Button::SetCaption(const std::string& caption) { static_cast<QPushButton*>(Widget())->setText(ToQString(caption)); }
std::string Button::Caption() const { return FromQString(static_cast<QPushButton*>(Widget())->text()); }
void Button::SetFont(const Font& font) { Widget()->setFont(ToQFont(font)); }
void Button::Click() {
  // A programmatic click on a disabled or hidden button does nothing, just as a mouse click would.
  if (!Enabled() || !Visible()) return;
  LeaveFocusedField(Widget());
  // The exit check may have disabled or hidden the button.
  if (Enabled() && Visible()) static_cast<QPushButton*>(Widget())->click();
}

// ---- SpeedButton

class SpeedButtonWidget : public QWidget {
 public:
  explicit SpeedButtonWidget(SpeedButton* b) : button_(b) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    // When down, the face is darker, the shadow moves to the top and left, and the glyph or
    // caption shifts one pixel right and down.
    bool down = button_->down_;
    p.fillRect(rect(), down ? QColor(0xB8, 0xC4, 0xD0) : QColor(0xE4, 0xE8, 0xEC));
    p.setFont(font());
    p.setPen(down ? QColor(96, 96, 96) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? Qt::white : QColor(96, 96, 96));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    int shift = down ? 1 : 0;
    // A glyph, when set, is drawn centred in place of the caption.
    if (!button_->glyph_.Empty()) {
      const QImage& g = button_->glyph_.impl().image;
      p.drawImage((width() - g.width()) / 2 + shift, (height() - g.height()) / 2 + shift, g);
    } else {
      p.setPen(isEnabled() ? QColor(40, 40, 40) : QColor(140, 140, 140));
      p.drawText(rect().translated(shift, shift), Qt::AlignCenter, ToQString(button_->caption_));
    }
  }

 private:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Acts on a left-button release only while the pointer is still inside; the press itself
    // changes nothing on screen.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) button_->Click();
  }

 private:
  SpeedButton* button_;
};

SpeedButton::SpeedButton(Container* parent, std::string name, int groupIndex)
    : Control(parent, std::move(name)), group_(groupIndex) {
  Attach(new SpeedButtonWidget(this));
  // Clicks come through Click from the release handler, so the forwarder's click is turned off.
  DisableMouseClicks(this);
}

void SpeedButton::SetDown(bool down) {
  // A button in group 0 toggles freely; a button in a group ignores a request to lift it.
  if (down == down_) return;
  // One button of a group stays down: only pressing another one lifts it.
  if (!down && group_ != 0) return;
  down_ = down;
  if (down && group_ != 0) {
    // Only siblings under the same toolkit parent with the same group index are lifted; buttons
    // with that index elsewhere keep their state.
    for (QObject* sibling : Widget()->parentWidget()->children()) {
      auto* other = dynamic_cast<SpeedButton*>(ControlOf(sibling));
      if (other && other != this && other->group_ == group_ && other->down_) {
        other->down_ = false;
        other->Widget()->update();
      }
    }
  }
  Widget()->update();
}

void SpeedButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  Widget()->update();
}

void SpeedButton::SetGlyph(const Picture& glyph) {
  glyph_ = glyph;
  Widget()->update();
}

void SpeedButton::SetFont(const Font& font) { Widget()->setFont(ToQFont(font)); }

void SpeedButton::Click() {
  if (!Enabled() || !Visible()) return;
  // A group button goes down before OnClick runs, so the handler sees the new state; a click
  // leaves a group 0 button's state as it is.
  if (group_ != 0) SetDown(true);
  if (OnClick) RunGuarded(OnClick);
}

// ---- RadioButton, CheckBox

RadioButton::RadioButton(Container* parent, std::string name, const std::string& caption)
    : Control(parent, std::move(name)) {
  auto* w = new QRadioButton(ToQString(caption));
  // Filled automatically so the background colour from SetColor is painted.
  w->setAutoFillBackground(true);
  Attach(w);
  DisableMouseClicks(this);
  QObject::connect(w, &QRadioButton::clicked, [this] {
    if (OnClick) RunGuarded(OnClick);
  });
}

bool RadioButton::Checked() const { return static_cast<QRadioButton*>(Widget())->isChecked(); }

void RadioButton::SetChecked(bool checked) {
  auto* w = static_cast<QRadioButton*>(Widget());
  if (!checked) {
    // Exclusive buttons refuse to uncheck themselves directly.
    w->setAutoExclusive(false);
    w->setChecked(false);
    w->setAutoExclusive(true);
  } else {
    w->setChecked(true);
  }
}

void RadioButton::SetFont(const Font& font) {
  auto* w = Widget();
  w->setFont(ToQFont(font));
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, ToQColor(font.color));
  w->setPalette(pal);
}

void RadioButton::SetColor(Color background) {
  auto* w = Widget();
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ToQColor(background));
  pal.setColor(QPalette::Button, ToQColor(background));
  w->setPalette(pal);
}

void RadioButton::Click() {
  // click() checks the button and emits clicked, which runs OnClick.
  if (Enabled() && Visible()) static_cast<QRadioButton*>(Widget())->click();
}

CheckBox::CheckBox(Container* parent, std::string name, const std::string& caption)
    : Control(parent, std::move(name)) {
  Attach(new QCheckBox(ToQString(caption)));
  DisableMouseClicks(this);
}

bool CheckBox::Checked() const { return static_cast<QCheckBox*>(Widget())->isChecked(); }
void CheckBox::SetChecked(bool checked) { static_cast<QCheckBox*>(Widget())->setChecked(checked); }
void CheckBox::SetFont(const Font& font) { Widget()->setFont(ToQFont(font)); }
std::string CheckBox::Caption() const { return FromQString(static_cast<QCheckBox*>(Widget())->text()); }

}  // namespace framework
