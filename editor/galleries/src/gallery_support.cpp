// What the gallery dialogs share.
#include "galleries/gallery_support.h"

#include <QTreeWidget>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/gallery_folders.h"
#include "widgets/settings_host.h"

namespace kv::galleries {

namespace {

// Links the gallery folders, the tree control and the preview for the gallery dialogs.
// FillGalleryTree stores each item's level, and for a gallery its path, in two data roles of
// column 0, from which ItemData and ItemPath read them back. OnlySelectedUnit finds the entry that
// HandOver then puts on the clipboard. Hiding the preview's grid also affects the editor canvas,
// hence the separate request to put the view's grid back.
constexpr int kDataRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

QTreeWidgetItem* Item(const std::string& text, int data) {
  auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
  item->setData(0, kDataRole, data);
  return item;
}

}  // namespace

void FillGalleryTree(QTreeWidget& tree, const std::string& base, bool customOnly) {
  tree.clear();
  for (const GalleryCategory& category : ReadGalleryTree(base, customOnly)) {
    QTreeWidgetItem* root = Item(category.name, kItemCategory);
    tree.addTopLevelItem(root);
    for (const GalleryGroup& group : category.groups) {
      QTreeWidgetItem* child = Item(group.name, kItemGroup);
      root->addChild(child);
      for (const GalleryFile& file : group.files) {
        QTreeWidgetItem* gallery = Item(file.title, kItemGallery);
        gallery->setData(0, kPathRole, QString::fromStdString(file.path));
        child->addChild(gallery);
      }
    }
    // Expanding works only on an item that already belongs to a tree, so the root is added first.
    root->setExpanded(true);
  }
}

int ItemData(const QTreeWidgetItem* item) { return item != nullptr ? item->data(0, kDataRole).toInt() : -1; }

std::string ItemPath(const QTreeWidgetItem* item) {
  // A null item, a category or a group gives an empty path.
  return ItemData(item) == kItemGallery ? item->data(0, kPathRole).toString().toStdString() : std::string();
}

vx::VxUnit* OnlySelectedUnit(vx::VxControl& control) {
  vx::VxSheet* sheet = control.ActiveSheet();
  if (sheet == nullptr || sheet->Selection().size() != 1) return nullptr;
  return sheet->Selection().front();
}

void HandOver(vx::VxControl& control, vx::VxUnit& unit) {
  // Both values are set before the copy so that the clipboard's unit carries them. The unit in the
  // preview changes as well, but nothing is saved here.
  unit.put_Protect(0);
  unit.put_SelectMode(0);
  control.CopyToClipboard();
  if (vx::VxSheet* sheet = control.ActiveSheet()) sheet->ClearSelection();
}

void HidePreviewGrid(vx::VxControl& preview) {
  preview.Execute(u"SystemParams.ShowGrid = false", nullptr);
  if (vx::VxSheet* sheet = preview.ActiveSheet()) sheet->Refresh();
}

void RequestGridReapply() {
  // Without a main settings host the request is dropped.
  if (SettingsHost* host = SettingsHost::Main()) host->RequestGridReapply();
}

}  // namespace kv::galleries
