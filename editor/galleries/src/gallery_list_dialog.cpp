// The gallery list.
#include "galleries/gallery_list_dialog.h"

#include <QTreeWidget>

#include "common/gbk.h"

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_folders.h"
#include "galleries/gallery_support.h"

namespace kv {

namespace {

// Lets the user pick one entry from the gallery files: the tree chooses the file shown in the
// preview, and the unit selected there becomes the result. A double-click takes the same path as
// the OK button, so OnOK holds the conditions for both. When they are not met the dialog simply
// stays open.
constexpr const char* kMarkerName = "morvandel";

ui::DialogTemplate Template() {
  using ui::ControlKind;
  return {GalleryListDialog::kId,
          "[QVHMI] 图库列表",
          430,
          250,
          {{ControlKind::Button, ui::kIdOk, {300, 228, 56, 16}, "确定", ui::cs::kDefault},
           {ControlKind::Button, ui::kIdCancel, {366, 228, 56, 16}, "取消"}}};
}

}  // namespace

GalleryListDialog::GalleryListDialog(QWidget* parent) : ui::Dialog(Template(), parent) {
  tree_ = new QTreeWidget();
  tree_->setHeaderHidden(true);
  AddCustomControl(kIdTree, tree_, {7, 7, 120, 212});
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {134, 7, 289, 212});
  preview_->SetListener(this);
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this] { OnTreeSelect(); });
  // A click on the item that is already current raises no currentItemChanged, so clicks are
  // connected as well.
  QObject::connect(tree_, &QTreeWidget::itemClicked, tree_, [this] { OnTreeSelect(); });
}

// The listener is taken off because the preview is not deleted here and must not call into a
// destroyed dialog.
GalleryListDialog::~GalleryListDialog() { preview_->SetListener(nullptr); }

bool GalleryListDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (base_.empty()) base_ = galleries::GalleryBaseFolder();
  galleries::FillGalleryTree(*tree_, base_, false);
  galleries::HidePreviewGrid(*preview_);
  galleries::RequestGridReapply();
  return true;
}

void GalleryListDialog::OnTreeSelect() {
  QTreeWidgetItem* item = tree_->currentItem();
  // A category, a group or no item at all (data -1) shows no gallery, so ShownPath() becomes
  // empty.
  if (galleries::ItemData(item) != galleries::kItemGallery) {
    path_.clear();
    preview_->setEnabled(false);
    return;
  }
  path_ = galleries::ItemPath(item);
  preview_->Design(Utf8ToUtf16(path_));
  preview_->setEnabled(true);
}

void GalleryListDialog::OnDblClick() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (sheet != nullptr && !sheet->Selection().empty()) OnOK();
}

void GalleryListDialog::OnOK() {
  vx::VxUnit* entry = galleries::OnlySelectedUnit(*preview_);
  // Leaving before HandOver keeps the clipboard as it was when no entry, several entries or the
  // marker is selected.
  if (entry == nullptr || entry->Name() == Utf8ToUtf16(kMarkerName)) return;
  galleries::HandOver(*preview_, *entry);
  EndDialog(ui::kIdOk);
}

void GalleryListDialog::OnCancel() {
  galleries::RequestGridReapply();
  EndDialog(ui::kIdCancel);
}

}  // namespace kv
