// A popup menu built on the spot: plain string items with their command ids, shown at a
// screen point and gone again once an item is chosen or the menu is dismissed. The caller
// runs the chosen command. Tests answer the menu instead of a user.
#pragma once
#include <functional>
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace kv::ui {

struct PopupMenuItem {
  int command = 0;
  std::string text;  // UTF-8, '&' before the access key
};

// Shows the items at `globalPos` (screen coordinates) owned by `owner` and returns the
// command of the item chosen, 0 when none was.
int TrackPopupMenu(QWidget* owner, const QPoint& globalPos, const std::vector<PopupMenuItem>& items);

// For tests: TrackPopupMenu hands the items to the handler and returns its answer instead
// of showing a menu (empty restores the menu).
void SetPopupMenuHandlerForTesting(std::function<int(const std::vector<PopupMenuItem>& items)> handler);

}  // namespace kv::ui
