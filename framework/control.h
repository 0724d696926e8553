#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/types.h"

class QWidget;

namespace framework {

class Container;
class Form;

using NotifyEvent = std::function<void()>;
using MouseEvent = std::function<void(MouseButton button, ShiftState shift, int x, int y)>;
using MouseMoveEvent = std::function<void(ShiftState shift, int x, int y)>;

// Where the mouse is on the screen: during a mouse event, where that event
// happened; otherwise where the pointer is now.
Point MouseScreenPos();

// A visible control at a position inside its parent (a form or a panel).
// Its name is its objectName, so tests and screenshots can find it.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Container* Parent() const { return parent_; }
  Form* OwnerForm() const;

  void SetBounds(int left, int top, int width, int height);
  void SetBounds(const Rect& r) { SetBounds(r.left, r.top, r.width, r.height); }
  Rect Bounds() const;
  int Left() const { return Bounds().left; }
  int Top() const { return Bounds().top; }
  int Width() const { return Bounds().width; }
  int Height() const { return Bounds().height; }
  void SetLeft(int left);
  void SetTop(int top);

  // The control's own visibility, whatever its parent shows.
  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Asks the control to paint itself again.
  void Repaint();
  void BringToFront();

  NotifyEvent OnClick;
  NotifyEvent OnDblClick;
  MouseEvent OnMouseDown;
  MouseMoveEvent OnMouseMove;
  MouseEvent OnMouseUp;

  // Framework internals: the toolkit widget behind the control.
  QWidget* Widget() const { return widget_; }

 protected:
  Control(Container* parent, std::string name);
  // Called once by each control kind's constructor.
  void Attach(QWidget* widget);

 private:
  Container* parent_;
  std::string name_;
  QWidget* widget_ = nullptr;
};

// A control that holds other controls.
class Container : public Control {
 public:
  // Creates a control owned by the form that holds this container.
  template <class T, class... Args>
  T* Make(std::string name, Args&&... args);

 protected:
  Container(Container* parent, std::string name) : Control(parent, std::move(name)) {}
};

}  // namespace framework
