#include "framework/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "framework/form.h"
#include "framework/guard.h"
#include "framework/qt_private.h"

namespace framework {

PopupMenu::PopupMenu(Form* owner, std::string name) : name_(std::move(name)), menu_(new QMenu(owner->Widget())) {
  menu_->setObjectName(ToQString(name_));
}

PopupMenu::~PopupMenu() {
  QPointer<QMenu> menu = menu_;
  delete menu.data();
}

PopupMenu::Item& PopupMenu::Add(std::string name, std::string caption) {
  auto item = std::make_unique<Item>(Item{std::move(name), std::move(caption), {}});
  Item* raw = item.get();
  // The caption is shown as written: no ampersand becomes a shortcut mark.
  QString text = ToQString(raw->Caption);
  text.replace('&', "&&");
  QAction* action = menu_->addAction(text);
  action->setObjectName(ToQString(raw->Name));
  const std::string itemName = raw->Name;
  // Queued, so the menu has closed and its grab is gone before the action
  // runs (an action may show a window or end the program).
  QObject::connect(action, &QAction::triggered, menu_, [this, itemName] {
    QTimer::singleShot(0, menu_, [this, itemName] { Click(itemName); });
  });
  items_.push_back(std::move(item));
  return *raw;
}

PopupMenu::Item* PopupMenu::Find(const std::string& name) const {
  for (const auto& item : items_)
    if (item->Name == name) return item.get();
  return nullptr;
}

void PopupMenu::Popup(int x, int y) { menu_->popup(QPoint(x, y)); }

bool PopupMenu::Showing() const { return menu_->isVisible(); }

void PopupMenu::Click(const std::string& name) {
  Item* item = Find(name);
  if (item && item->OnClick) RunGuarded(item->OnClick);
}

}  // namespace framework
