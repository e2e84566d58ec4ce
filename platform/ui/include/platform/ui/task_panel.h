// A tool box of groups that open and close each on its own (several may be open at once),
// each a grid of item buttons with a caption below the icon, a tooltip, an id (the
// button's object name) and a value of the caller's; a click reports the item.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QScrollArea>

class QToolButton;

namespace kv::ui {

class TaskPanel : public QScrollArea {
 public:
  struct Item {
    int id = 0;
    std::string caption;  // UTF-8
    std::string tooltip;
    int data = 0;
  };

  explicit TaskPanel(QWidget* parent = nullptr);

  // Removes every group.
  void Clear();
  // Appends a group, open; its index.
  int AddGroup(std::string_view caption, const std::vector<Item>& items);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  std::string GroupCaption(int group) const;
  const std::vector<Item>& GroupItems(int group) const;
  void SetExpanded(int group, bool expanded);
  bool IsExpanded(int group) const;
  // The button of an item (null for an unknown id).
  QToolButton* ItemButton(int id) const;

  // Called with the clicked item.
  std::function<void(const Item&)> onItemClicked;

 private:
  struct Group {
    QToolButton* header = nullptr;
    QWidget* body = nullptr;
    std::vector<Item> items;
  };
  QWidget* content_;
  std::vector<Group> groups_;
};

}  // namespace kv::ui
