// A tool box of groups that open and close each on its own (several may be open at once),
// each a grid of item buttons with a caption below the icon, a tooltip, an id (the
// button's object name) and a value of the caller's, in as many columns as the panel's
// width holds; a click selects the item (one item of the whole panel at a time) and
// reports it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QIcon>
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
    QIcon icon{};  // 35 x 35 above the caption; none for a null icon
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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Group {
    QToolButton* header = nullptr;
    QWidget* body = nullptr;
    std::vector<Item> items;
    std::vector<QToolButton*> buttons;
    int columnWidth = 0;
    int columns = 0;
  };
  // Places the group's buttons in as many columns as `width` (the panel's inside) holds.
  void LayOutGroup(Group& group, int width);
  QWidget* content_;
  QButtonGroup* selection_;
  std::vector<Group> groups_;
};

}  // namespace kv::ui
