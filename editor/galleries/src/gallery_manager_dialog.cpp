// The gallery manager.
#include "galleries/gallery_manager_dialog.h"

#include <QTreeWidget>

#include <filesystem>
#include <system_error>

#include "common/format.h"
#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_folders.h"
#include "galleries/gallery_support.h"

namespace kv {

namespace {

// Edits the user's own gallery files in place: the file chosen in the tree is loaded into the
// preview, an entry is pasted or deleted there, and Save writes the result back to the same path.
// path_ names the file for all these steps, so OnTreeSelect sets it before loading. Load learns of
// a failure through OnError, which the preview calls as its listener. When a save fails, loading
// the file again drops the change from the preview.
ui::DialogTemplate Template() {
  using ui::ControlKind;
  using M = GalleryManagerDialog;
  return {M::kId,
          "[QVHMI] 生成图库",
          430,
          240,
          {{ControlKind::Button, M::kIdAdd, {134, 216, 60, 16}, "添加图形", ui::cs::kDisabled},
           {ControlKind::Button, M::kIdDelete, {200, 216, 60, 16}, "删除图形", ui::cs::kDisabled},
           {ControlKind::Button, ui::kIdCancel, {366, 216, 56, 16}, "关闭"}}};
}

// Entry k of a gallery: four to a row, the rows 80 apart; a re-layout after a deletion
// puts the rows 10 higher.
void PlaceEntry(vx::VxUnit& entry, int k, double firstTop) {
  // Entry 5 with firstTop 10 goes to column 1 of row 1: left 10 + 100 * 1 = 110, top 10 + 80 * 1 =
  // 90.
  entry.put_Left(10 + 100 * (k % 4));
  entry.put_Top(firstTop + 80 * (k / 4));
  entry.put_Width(80);
  entry.put_Height(60);
  entry.put_Protect(1023);
  entry.put_SelectMode(1);
}

// A file the user made read-only is not written over.
bool Writable(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // A missing file or a folder counts as not writable too, so Save does not create a file that has
  // disappeared. Of the permissions only the owner's write bit is looked at.
  return !ec && std::filesystem::is_regular_file(status) &&
         (status.permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

}  // namespace

GalleryManagerDialog::GalleryManagerDialog(QWidget* parent) : ui::Dialog(Template(), parent) {
  tree_ = new QTreeWidget();
  tree_->setHeaderHidden(true);
  AddCustomControl(kIdTree, tree_, {7, 7, 120, 202});
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {134, 7, 289, 202});
  preview_->SetListener(this);
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this] { OnTreeSelect(); });
  ui::Dialog::OnCommand(kIdAdd, [this] { OnAddEntry(); });
  ui::Dialog::OnCommand(kIdDelete, [this] { OnDeleteEntry(); });
}

// The preview still exists at this point and must not report errors to a dialog that is being
// destroyed.
GalleryManagerDialog::~GalleryManagerDialog() { preview_->SetListener(nullptr); }

bool GalleryManagerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  preview_->Run(u"");
  preview_->SetBackColor(16777215);
  galleries::HidePreviewGrid(*preview_);
  galleries::RequestGridReapply();
  if (base_.empty()) base_ = galleries::GalleryBaseFolder();
  galleries::FillGalleryTree(*tree_, base_, true);
  return true;
}

// The text is dropped; only the flag matters, and Load reads it right after Design. An error from
// any other moment is forgotten at the next Load.
void GalleryManagerDialog::OnError(std::u16string_view) { loadFailed_ = true; }

bool GalleryManagerDialog::Load(const std::string& path) {
  loadFailed_ = false;
  preview_->Design(Utf8ToUtf16(path));
  const bool loaded = !loadFailed_ && preview_->ActiveSheet() != nullptr;
  EnableItem(kIdAdd, loaded);
  EnableItem(kIdDelete, loaded);
  return loaded;
}

void GalleryManagerDialog::OnTreeSelect() {
  QTreeWidgetItem* item = tree_->currentItem();
  // A category or a group changes nothing: the last gallery stays loaded, and both buttons go on
  // working on it.
  if (galleries::ItemData(item) != galleries::kItemGallery) return;
  path_ = galleries::ItemPath(item);
  Load(path_);
}

void GalleryManagerDialog::OnAddEntry() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (path_.empty() || sheet == nullptr) return;
  // With nothing selected before the paste, whatever is selected afterwards is the new entry, and
  // an empty selection means that nothing was pasted.
  sheet->ClearSelection();
  preview_->PasteFromClipboard();
  if (sheet->Selection().empty()) return;
  vx::VxSelectionGroup* group = sheet->SelectionGroup();
  group->put_Left(50);
  group->put_Top(50);
  // The pasted unit is already counted, so its zero-based place is UnitCount() - 1: the first
  // entry of an empty gallery gets k = 0.
  PlaceEntry(*sheet->Selection().front(), sheet->UnitCount() - 1, 10);
  Save();
}

void GalleryManagerDialog::OnDeleteEntry() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (path_.empty() || sheet == nullptr || sheet->Selection().empty()) return;
  vx::VxUnit* entry = sheet->Selection().front();
  // PlaceEntry left the entry protected, so the protection is lifted before the deletion, and
  // below before the others are moved.
  entry->put_Protect(0);
  sheet->DeleteUnit(entry);
  for (int k = 0; k < sheet->UnitCount(); ++k) {
    vx::VxUnit* rest = sheet->UnitAt(k);
    if (rest == nullptr) continue;
    rest->put_Protect(0);
    // The index after the deletion is the new place, which closes the gap: when entry 2 goes,
    // entry 3 becomes 2 and its left moves from 310 to 210.
    PlaceEntry(*rest, k, 0);
  }
  Save();
}

void GalleryManagerDialog::Save() {
  if (Writable(path_) && preview_->SaveToFile(Utf8ToUtf16(path_))) return;
  ShowShellMessage(Format("图库文件保存失败，文件未改动：\n%s", path_.c_str()), mb::kOk | mb::kIconExclamation);
  Load(path_);
}

}  // namespace kv
