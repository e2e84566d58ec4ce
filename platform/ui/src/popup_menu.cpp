// Popup menus built on the spot.
#include "platform/ui/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "platform/ui/qt_text.h"

namespace kv::ui {

namespace {
std::function<int(const std::vector<PopupMenuItem>&)>& TestHandler() {
  static std::function<int(const std::vector<PopupMenuItem>&)> handler;
  return handler;
}
}  // namespace

int TrackPopupMenu(QWidget* owner, const QPoint& globalPos, const std::vector<PopupMenuItem>& items) {
  if (TestHandler()) return TestHandler()(items);
  QMenu menu(owner);
  for (const PopupMenuItem& item : items) menu.addAction(ToQString(item.text))->setData(item.command);
  QAction* chosen = menu.exec(globalPos);
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

void SetPopupMenuHandlerForTesting(std::function<int(const std::vector<PopupMenuItem>& items)> handler) {
  TestHandler() = std::move(handler);
}

}  // namespace kv::ui
