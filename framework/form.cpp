#include "framework/form.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <map>
#include <utility>

#include "framework/application.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

namespace {

int VirtualKey(const QKeyEvent* e) {
  int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Tab:
      return keys::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return keys::Return;
    case Qt::Key_Shift:
      return keys::Shift;
    case Qt::Key_Control:
      return keys::Control;
    case Qt::Key_Alt:
      return keys::Alt;
    case Qt::Key_Escape:
      return keys::Escape;
    case Qt::Key_Space:
      return keys::Space;
    default:
      return k & 0xFFFF;
  }
}

// A picture painted straight onto the window at one spot, above the
// controls. Each spot is a small widget of its own: an opaque picture
// repainted twenty times a second then costs one small copy, not a repaint of
// everything beneath it.
class SurfaceSpot : public QWidget {
 public:
  SurfaceSpot(QWidget* parent, int x, int y) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    move(x, y);
  }
  void SetImage(const QImage* image) {
    // The same picture, unchanged since it was last painted, needs no paint.
    if (image == image_ && image->cacheKey() == paintedKey_) return;
    image_ = image;
    setAttribute(Qt::WA_OpaquePaintEvent, !image->hasAlphaChannel());
    if (size() != image->size()) resize(image->size());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, *image_);
    paintedKey_ = image_->cacheKey();
  }

 private:
  const QImage* image_ = nullptr;
  qint64 paintedKey_ = 0;
};

}  // namespace

class FormWidget : public QWidget {
 public:
  explicit FormWidget(Form* form) : form_(form) { setAttribute(Qt::WA_QuitOnClose, false); }
  void PutOnSurface(int x, int y, const QImage* image) {
    auto& spot = spots_[{x, y}];
    if (!spot) {
      spot = new SurfaceSpot(this, x, y);
      spot->SetImage(image);
      spot->show();
      spot->raise();
    } else {
      spot->SetImage(image);
    }
  }
  void ClearSurface() {
    for (auto& [pos, spot] : spots_) delete spot;
    spots_.clear();
  }
  void ClearSurfaceAt(int x, int y) {
    auto it = spots_.find({x, y});
    if (it == spots_.end()) return;
    delete it->second;
    spots_.erase(it);
  }
  void SetColor(Color c) {
    color_ = ToQColor(c);
    hasColor_ = true;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), hasColor_ ? color_ : palette().window().color());
  }

  void closeEvent(QCloseEvent* e) override {
    e->accept();
    QPointer<FormWidget> self(this);
    if (form_->OnClose) RunGuarded(form_->OnClose);
    if (self && Application::Instance() && Application::Instance()->MainForm() == form_) Application::Instance()->Terminate();
  }

 private:
  Form* form_;
  std::map<std::pair<int, int>, SurfaceSpot*> spots_;
  QColor color_;
  bool hasColor_ = false;
};

namespace {
class KeyPreviewFilter : public QObject {
 public:
  KeyPreviewFilter(Form* form, QWidget* window) : QObject(window), form_(form), window_(window) {}
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(target);
    if (!w || w->window() != window_ || !form_->OnKeyDown) return false;
    // A key press travels up from the focused widget; handle it where it starts.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != window_) first = window_;
    if (target != first) return false;
    auto* e = static_cast<QKeyEvent*>(event);
    ShiftState s;
    s.shift = e->modifiers() & Qt::ShiftModifier;
    s.alt = e->modifiers() & Qt::AltModifier;
    s.ctrl = e->modifiers() & Qt::ControlModifier;
    int key = VirtualKey(e);
    RunGuarded([&] { form_->OnKeyDown(key, s); });
    return false;
  }

 private:
  Form* form_;
  QWidget* window_;
};
}  // namespace

struct Form::Impl {
  FormWidget* widget = nullptr;
  KeyPreviewFilter* keyFilter = nullptr;
};

Form::Form(std::string name) : Container(nullptr, std::move(name)), impl_(std::make_unique<Impl>()) {
  impl_->widget = new FormWidget(this);
  Attach(impl_->widget);
}

Form::~Form() {
  if (impl_->keyFilter) qApp->removeEventFilter(impl_->keyFilter);
  timers_.clear();
  while (!controls_.empty()) controls_.pop_back();
}

void Form::SetCaption(const std::string& caption) { impl_->widget->setWindowTitle(ToQString(caption)); }
std::string Form::Caption() const { return FromQString(impl_->widget->windowTitle()); }

void Form::SetBorderless(bool borderless) { impl_->widget->setWindowFlag(Qt::FramelessWindowHint, borderless); }

void Form::SetClientSize(int width, int height) { impl_->widget->setFixedSize(width, height); }
void Form::SetPosition(int left, int top) { impl_->widget->move(left, top); }
void Form::SetStayOnTop(bool onTop) { impl_->widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); }

void Form::SetBorderIcons(bool minimize, bool maximize) {
  auto* w = impl_->widget;
  w->setWindowFlag(Qt::CustomizeWindowHint, true);
  w->setWindowFlag(Qt::WindowTitleHint, true);
  w->setWindowFlag(Qt::WindowSystemMenuHint, true);
  w->setWindowFlag(Qt::WindowCloseButtonHint, true);
  w->setWindowFlag(Qt::WindowMinimizeButtonHint, minimize);
  w->setWindowFlag(Qt::WindowMaximizeButtonHint, maximize);
}

void Form::SetRoundedRegion(int ellipseWidth, int ellipseHeight) {
  auto* w = impl_->widget;
  QBitmap mask(w->size());
  mask.fill(Qt::color0);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::color1);
  p.drawRoundedRect(QRect(QPoint(0, 0), w->size()), ellipseWidth / 2.0, ellipseHeight / 2.0);
  p.end();
  w->setMask(mask);
}

void Form::SetColor(Color color) { impl_->widget->SetColor(color); }

void Form::SetWindowState(WindowState state) {
  auto* w = impl_->widget;
  if (state == WindowState::Minimized)
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
  else
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

WindowState Form::GetWindowState() const {
  return impl_->widget->windowState() & Qt::WindowMinimized ? WindowState::Minimized : WindowState::Normal;
}

void Form::Activate() {
  auto* w = impl_->widget;
  w->show();
  w->raise();
  w->activateWindow();
}

void Form::Close() { impl_->widget->close(); }

void Form::SetKeyPreview(bool preview) {
  if (preview && !impl_->keyFilter) {
    impl_->keyFilter = new KeyPreviewFilter(this, impl_->widget);
    qApp->installEventFilter(impl_->keyFilter);
  } else if (!preview && impl_->keyFilter) {
    qApp->removeEventFilter(impl_->keyFilter);
    delete impl_->keyFilter;
    impl_->keyFilter = nullptr;
  }
}

void Form::DrawOnSurface(int x, int y, const Picture* picture) {
  impl_->widget->PutOnSurface(x, y, &picture->impl().image);
}

void Form::ClearSurface() { impl_->widget->ClearSurface(); }
void Form::ClearSurfaceAt(int x, int y) { impl_->widget->ClearSurfaceAt(x, y); }

unsigned long Form::NativeId() { return static_cast<unsigned long>(impl_->widget->winId()); }

Timer* Form::MakeTimer(std::string name, int intervalMs, bool enabled) {
  timers_.push_back(std::make_unique<Timer>(std::move(name), intervalMs, enabled));
  return timers_.back().get();
}

void Form::Adopt(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

Control* Form::FindControl(const std::string& name) const {
  for (auto& c : controls_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

}  // namespace framework
