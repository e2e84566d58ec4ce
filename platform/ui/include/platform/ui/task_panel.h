// A tool box of groups that open and close each on its own (several may be open at once),
// each a grid of item buttons with a caption below the icon, a tooltip, an id (the
// button's object name) and a value of the caller's; a click selects the item (one item
// of the whole panel at a time) and reports it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QScrollArea>

class QButtonGroup;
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
  // The id of the selected item, 0 for none; selecting 0 or an unknown id selects none.
  int SelectedItem() const;
  void SelectItem(int id);

  // Called with the clicked item.
  std::function<void(const Item&)> onItemClicked;

 private:
  struct Group {
    QToolButton* header = nullptr;
    QWidget* body = nullptr;
    std::vector<Item> items;
  };
  QWidget* content_;
  QButtonGroup* selection_;
  std::vector<Group> groups_;
};

}  // namespace kv::ui
