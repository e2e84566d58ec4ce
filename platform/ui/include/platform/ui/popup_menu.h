// A popup menu built on the spot: items with their command ids, separators and sub-menus,
// shown at a screen point and gone again once an item is chosen or the menu is dismissed.
// The caller runs the chosen command. Tests answer the menu instead of a user.
#pragma once
#include <functional>
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace kv::ui {

// A command item; a sub-menu when it has items (its command is then 0); a separator when it
// has neither a command nor items.
struct PopupMenuItem {
  int command = 0;
  std::string text;  // UTF-8, '&' before the access key, "\t" before a shortcut shown
  bool enabled = true;
  bool checked = false;
  std::vector<PopupMenuItem> items{};

  bool IsSeparator() const { return command == 0 && items.empty(); }
};

// Shows the items at `globalPos` (screen coordinates) owned by `owner` and returns the
// command of the item chosen, 0 when none was (a disabled item cannot be chosen).
int TrackPopupMenu(QWidget* owner, const QPoint& globalPos, const std::vector<PopupMenuItem>& items);

// For tests: TrackPopupMenu hands the items to the handler and returns its answer instead
// of showing a menu (empty restores the menu).
void SetPopupMenuHandlerForTesting(std::function<int(const std::vector<PopupMenuItem>& items)> handler);

}  // namespace kv::ui
