#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace framework {

class Form;

// A menu that pops up at a screen position (the tray icon's menu), its items
// in the order they were added. Each item's name is its objectName.
class PopupMenu {
 public:
  struct Item {
    std::string Name, Caption;
    std::function<void()> OnClick;
  };

  PopupMenu(Form* owner, std::string name);
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  const std::string& Name() const { return name_; }
  Item& Add(std::string name, std::string caption);
  const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
  Item* Find(const std::string& name) const;
  // Shows the menu with its top left corner at the screen position; the
  // chosen item's OnClick runs after the menu has closed.
  void Popup(int x, int y);
  bool Showing() const;
  // Runs an item as choosing it in the menu does.
  void Click(const std::string& name);

  // Framework internals: the toolkit menu.
  QMenu* Menu() const { return menu_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<Item>> items_;
  QMenu* menu_;
};

}  // namespace framework
