/*
 * Binds each Control to a toolkit widget. Attach names the widget, stores the control's address in
 * a widget property that ControlOf reads back, and installs a MouseForwarder. The forwarder turns
 * press, double-click, move and release events into the control's callbacks. While it forwards a
 * mouse event, that event's screen position sits in a file-level slot that MouseScreenPos reads.
 * Geometry, visibility and enabling go straight to the widget.
 */
#include "framework/control.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>

#include "framework/form.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

namespace {

ShiftState ShiftOf(const QMouseEvent* e, bool doubleClick) {
  ShiftState s;
  auto m = e->modifiers();
  s.shift = m & Qt::ShiftModifier;
  s.alt = m & Qt::AltModifier;
  s.ctrl = m & Qt::ControlModifier;
  // buttons() leaves out the button just released, so the event's own button is added; on a left
  // release, left is still set.
  auto b = e->buttons() | e->button();
  s.left = b & Qt::LeftButton;
  s.right = b & Qt::RightButton;
  s.middle = b & Qt::MiddleButton;
  s.doubleClick = doubleClick;
  return s;
}

MouseButton ButtonOf(const QMouseEvent* e) {
  switch (e->button()) {
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    // Any other button, including no button at all, reports Left.
    default:
      return MouseButton::Left;
  }
}

// The screen position of the mouse event being handled, for MouseScreenPos.
struct MouseEventPos {
  bool set = false;
  Point at;
};
MouseEventPos currentMouseEvent;

class ScopedMouseEventPos {
 public:
  // Saves the outer position and restores it on destruction, so a mouse event handled inside
  // another one's handler leaves the outer event's position in place afterwards.
  explicit ScopedMouseEventPos(const QMouseEvent* e) : saved_(currentMouseEvent) {
    const QPoint p = e->globalPosition().toPoint();
    currentMouseEvent = {true, {p.x(), p.y()}};
  }
  ~ScopedMouseEventPos() { currentMouseEvent = saved_; }

 private:
  MouseEventPos saved_;
};

// Turns the toolkit's mouse events into the control's events. Clicks of
// buttons come from the buttons' own signals instead.
class MouseForwarder : public QObject {
 public:
  MouseForwarder(Control* control, QWidget* widget) : QObject(widget), control_(control) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // The toolkit shows a disabled widget's mouse events to its filters too;
    // a disabled control (or one on a disabled window) takes none.
    if (!control_->Widget()->isEnabled()) return false;
    // Set for each mouse event and released when the filter returns, so MouseScreenPos reports
    // this event's point while the handlers below run.
    std::optional<ScopedMouseEventPos> screenPos;
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) screenPos.emplace(mouse);
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only a left press arms a click; a double-click disarms it, so its release gives no
        // OnClick.
        pressed_ = e->button() == Qt::LeftButton;
        auto p = e->position().toPoint();
        if (control_->OnMouseDown) RunGuarded([&] { control_->OnMouseDown(ButtonOf(e), ShiftOf(e, false), p.x(), p.y()); });
        break;
      }
      case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        auto p = e->position().toPoint();
        pressed_ = false;
        if (control_->OnMouseDown) RunGuarded([&] { control_->OnMouseDown(ButtonOf(e), ShiftOf(e, true), p.x(), p.y()); });
        if (e->button() == Qt::LeftButton && control_->OnDblClick) RunGuarded(control_->OnDblClick);
        break;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        auto p = e->position().toPoint();
        if (control_->OnMouseMove) RunGuarded([&] { control_->OnMouseMove(ShiftOf(e, false), p.x(), p.y()); });
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        auto p = e->position().toPoint();
        // The handlers may hide or move the control: decide the click first.
        QPointer<QWidget> alive = control_->Widget();
        // A click needs an armed left press, a left release with the pointer still inside the
        // widget, and clicks not handed to the control's own signal.
        bool click = pressed_ && e->button() == Qt::LeftButton && control_->Widget()->rect().contains(p) &&
                     clicksFromMouse_;
        pressed_ = false;
        if (control_->OnMouseUp) RunGuarded([&] { control_->OnMouseUp(ButtonOf(e), ShiftOf(e, false), p.x(), p.y()); });
        // alive turns null if OnMouseUp deleted the widget, and then OnClick is skipped.
        if (click && alive && control_->OnClick) RunGuarded(control_->OnClick);
        break;
      }
      default:
        break;
    }
    // Always false: the widget still gets the event after the callbacks have run.
    return false;
  }

  bool clicksFromMouse_ = true;

 private:
  Control* control_;
  bool pressed_ = false;
};

}  // namespace

Point MouseScreenPos() {
  if (currentMouseEvent.set) return currentMouseEvent.at;
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

Control::Control(Container* parent, std::string name) : parent_(parent), name_(std::move(name)) {}

Control::~Control() {
  // Children are destroyed before their parents, but the toolkit may already
  // have taken the widget down with its parent.
  QPointer<QWidget> w = widget_;
  // The QPointer is null when the widget is already gone, and deleting null does nothing.
  delete w.data();
}

void Control::Attach(QWidget* widget) {
  widget_ = widget;
  widget->setObjectName(ToQString(name_));
  widget->setProperty("mgControl", QVariant::fromValue(static_cast<void*>(this)));
  widget->setMouseTracking(true);
  // Parented to the widget so it goes with it; the object name lets DisableMouseClicks find it.
  auto* forwarder = new MouseForwarder(this, widget);
  forwarder->setObjectName("mouseForwarder");
  widget->installEventFilter(forwarder);
  // A control with no parent, such as a form, is neither reparented nor shown here.
  if (parent_) {
    widget->setParent(parent_->Widget());
    widget->show();
  }
}

void DisableMouseClicks(Control* control);
void DisableMouseClicks(Control* control) {
  // Only direct children are searched, so a forwarder of a nested control is never taken.
  if (auto* f = control->Widget()->findChild<MouseForwarder*>("mouseForwarder", Qt::FindDirectChildrenOnly))
    f->clicksFromMouse_ = false;
}

Control* ControlOf(QObject* widget);
Control* ControlOf(QObject* widget) {
  QVariant v = widget ? widget->property("mgControl") : QVariant();
  // A widget that never went through Attach has no such property and gives null.
  return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

Form* Control::OwnerForm() const {
  const Control* c = this;
  while (c->parent_) c = c->parent_;
  // Walks up to the top-most parent; the result is null when that one is not a Form.
  return const_cast<Form*>(dynamic_cast<const Form*>(c));
}

void Control::SetBounds(int left, int top, int width, int height) { widget_->setGeometry(left, top, width, height); }

Rect Control::Bounds() const {
  auto g = widget_->geometry();
  return Rect{g.x(), g.y(), g.width(), g.height()};
}

void Control::SetLeft(int left) { widget_->move(left, widget_->y()); }
void Control::SetTop(int top) { widget_->move(widget_->x(), top); }

bool Control::Visible() const { return !widget_->isHidden(); }
void Control::SetVisible(bool visible) { widget_->setVisible(visible); }
// Reads only the control's own disabled flag, so a control inside a disabled parent still reports
// enabled.
bool Control::Enabled() const { return !widget_->testAttribute(Qt::WA_ForceDisabled); }
void Control::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
void Control::Repaint() { widget_->update(); }
void Control::BringToFront() { widget_->raise(); }

}  // namespace framework
