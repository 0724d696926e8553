#include "framework/tray_icon.h"

#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include "framework/form.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

// Hears the system's own minimize and restore of the owner's window.
class WindowStateWatcher : public QObject {
 public:
  WindowStateWatcher(TrayIcon* tray, QWidget* window) : QObject(window), tray_(tray) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) tray_->WindowStateChanged();
    return false;
  }

 private:
  TrayIcon* tray_;
};

TrayIcon::TrayIcon(Form* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  owner->Widget()->installEventFilter(new WindowStateWatcher(this, owner->Widget()));
  if (!Available()) return;
  icon_widget_ = new QSystemTrayIcon(owner->Widget());
  icon_widget_->setObjectName(ToQString(name_));
  QObject::connect(icon_widget_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) {
      RunGuarded([this] {
        if (OnDblClick) OnDblClick();
        RestoreApplication();
      });
    } else if (reason == QSystemTrayIcon::Context && OnRightClick) {
      const QPoint at = QCursor::pos();
      RunGuarded([&] { OnRightClick(at.x(), at.y()); });
    }
  });
}

TrayIcon::~TrayIcon() {
  if (icon_widget_) icon_widget_->hide();
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetIcon(const Picture& icon) {
  icon_ = icon;
  if (icon_widget_ && !icon.Empty()) icon_widget_->setIcon(QIcon(QPixmap::fromImage(icon.impl().image)));
}

void TrayIcon::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (icon_widget_) icon_widget_->setToolTip(ToQString(hint));
}

void TrayIcon::SetVisible(bool visible) {
  visible_ = visible;
  if (icon_widget_) icon_widget_->setVisible(visible);
}

void TrayIcon::MinimizeApplication() {
  minimized_ = true;
  QWidget* w = owner_->Widget();
  // With an icon to come back by, the window leaves the taskbar entirely;
  // without one it stays minimized on the taskbar so it can still be found.
  if (icon_widget_ && visible_)
    w->hide();
  else
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void TrayIcon::WindowStateChanged() {
  QWidget* w = owner_->Widget();
  const bool iconic = w->windowState() & Qt::WindowMinimized;
  if (iconic && !minimized_) {
    // Minimized by the system: into the notification area as well.
    minimized_ = true;
    if (Shown()) QTimer::singleShot(0, w, [w] { w->hide(); });
  } else if (!iconic && minimized_ && w->isVisible()) {
    // Restored from the taskbar or by the window manager.
    minimized_ = false;
    if (OnRestore) RunGuarded(OnRestore);
  }
}

void TrayIcon::RestoreApplication() {
  minimized_ = false;
  QWidget* w = owner_->Widget();
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->show();
  w->raise();
  w->activateWindow();
  if (OnRestore) RunGuarded(OnRestore);
}

}  // namespace framework
