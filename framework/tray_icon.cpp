#include "framework/tray_icon.h"

#include <QCursor>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include "framework/form.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

TrayIcon::TrayIcon(Form* owner, std::string name) : owner_(owner), name_(std::move(name)) {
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
