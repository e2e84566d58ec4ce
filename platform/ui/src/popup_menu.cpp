// Popup menus built on the spot.
#include "platform/ui/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "platform/ui/qt_text.h"

namespace kv::ui {

namespace {
// Builds a QMenu from a tree of items, shows it at a global position and returns the number of the
// chosen command, or 0 when nothing is chosen. A handler set for testing replaces the menu
// altogether: it gets the items and its result is returned as it is, until an empty handler is
// set.
std::function<int(const std::vector<PopupMenuItem>&)>& TestHandler() {
  static std::function<int(const std::vector<PopupMenuItem>&)> handler;
  return handler;
}
}  // namespace

namespace {
void AddItems(QMenu& menu, const std::vector<PopupMenuItem>& items) {
  for (const PopupMenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.items.empty()) {
      QMenu* sub = menu.addMenu(ToQString(item.text));
      sub->setEnabled(item.enabled);
      AddItems(*sub, item.items);
    } else {
      QAction* action = menu.addAction(ToQString(item.text));
      // The command number travels in the action's data, which TrackPopupMenu reads back after
      // exec.
      action->setData(item.command);
      action->setEnabled(item.enabled);
      if (item.checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  }
}
}  // namespace

int TrackPopupMenu(QWidget* owner, const QPoint& globalPos, const std::vector<PopupMenuItem>& items) {
  if (TestHandler()) return TestHandler()(items);
  QMenu menu(owner);
  AddItems(menu, items);
  QAction* chosen = menu.exec(globalPos);
  return chosen != nullptr && chosen->isEnabled() ? chosen->data().toInt() : 0;
}

void SetPopupMenuHandlerForTesting(std::function<int(const std::vector<PopupMenuItem>& items)> handler) {
  TestHandler() = std::move(handler);
}

}  // namespace kv::ui
