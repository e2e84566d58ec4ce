// What the gallery dialogs share: the gallery tree in a tree control, the hand-over of an
// entry through the engine's clipboard, and the reapply-grid request to the view.
#pragma once
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace vx {
class VxControl;
class VxUnit;
}  // namespace vx

namespace kv::galleries {

// Fills the tree from the gallery folders below `base`: categories (item data 0) as roots,
// their groups (1) and the groups' galleries (2, shown by title) below them, every
// category expanded.
void FillGalleryTree(QTreeWidget& tree, const std::string& base, bool customOnly);
// An item's data (-1 for none) and, for a gallery, its file's path.
int ItemData(const QTreeWidgetItem* item);
std::string ItemPath(const QTreeWidgetItem* item);

// The one selected unit of the control's active sheet; null for none or several.
vx::VxUnit* OnlySelectedUnit(vx::VxControl& control);
// Hands the one selected unit over: Protect and SelectMode 0, copied to the clipboard,
// the selection emptied.
void HandOver(vx::VxControl& control, vx::VxUnit& unit);
// Hides the grid of every canvas (the preview's setting holds for all of them) and asks the
// view to put its own grid setting back.
void HidePreviewGrid(vx::VxControl& preview);
void RequestGridReapply();

}  // namespace kv::galleries
