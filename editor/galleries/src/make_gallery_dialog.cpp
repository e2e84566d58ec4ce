// The make-gallery wizard.
#include "galleries/make_gallery_dialog.h"

#include <algorithm>

#include "border/screen_border.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_manager_dialog.h"
#include "galleries/gallery_support.h"
#include "editor/shell/shell_message.h"
#include "project/tables.h"

namespace kv {

namespace {

// Carries an entry from the editor canvas, or from the picture import, to the gallery manager by
// way of the engine's clipboard. Each radio handler empties the preview, gets its units onto the
// clipboard and calls BuildEntry, which pastes and merges them and copies the result back.
// EnableNext then follows what the preview holds. OnInitDialog has to capture the canvas selection
// before it calls OnWholeScreen, which replaces and then clears that selection.
ui::DialogTemplate Template() {
  using ui::ControlKind;
  namespace cs = ui::cs;
  using W = MakeGalleryDialog;
  return {W::kId,
          "[QVHMI] 生成图库",
          330,
          170,
          {{ControlKind::GroupBox, 1110, {214, 7, 110, 70}, "功能选择"},
           {ControlKind::Radio, W::kIdWholeScreen, {222, 22, 96, 12}, "整个画面作为图库", cs::kGroup},
           {ControlKind::Radio, W::kIdSelectedArea, {222, 38, 96, 12}, "选择区域作为图库"},
           {ControlKind::Radio, W::kIdImportPicture, {222, 54, 96, 12}, "从文件导入图片"},
           {ControlKind::Button, ui::kIdOk, {214, 146, 52, 16}, "下一步", cs::kDefault},
           {ControlKind::Button, ui::kIdCancel, {272, 146, 52, 16}, "取消"}}};
}

// captured_ holds bare pointers taken at opening, so each is looked up on the active sheet before
// it is used.
bool OnSheet(const vx::VxSheet& sheet, const vx::VxUnit* unit) { return sheet.IndexOfUnit(unit) >= 0; }

// A static inside the function is built at its first use, so the import can be set at any time,
// even before main starts.
PictureImport& TheImport() {
  static PictureImport import;
  return import;
}

}  // namespace

void SetPictureImport(PictureImport import) { TheImport() = std::move(import); }

MakeGalleryDialog::MakeGalleryDialog(vx::VxControl& canvas, QWidget* parent)
    : ui::Dialog(Template(), parent), canvas_(canvas) {
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {7, 7, 200, 155});
  OnCommand(kIdWholeScreen, [this] { OnWholeScreen(); });
  OnCommand(kIdSelectedArea, [this] { OnSelectedArea(); });
  OnCommand(kIdImportPicture, [this] { OnImportPicture(); });
}

MakeGalleryDialog::~MakeGalleryDialog() = default;

bool MakeGalleryDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  preview_->Run(u"");
  preview_->SetScrollBars(0);
  CaptureSelection();
  galleries::HidePreviewGrid(*preview_);
  OnWholeScreen();
  return true;
}

void MakeGalleryDialog::CaptureSelection() {
  captured_.clear();
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return;
  const std::vector<vx::VxUnit*>& selection = sheet->Selection();
  // The smaller count bounds the copy: of 620 selected units the first 500 are kept, of 3 all 3.
  captured_.assign(selection.begin(), selection.begin() + std::min<size_t>(selection.size(), kMaxCaptured));
  const int index = canvas_.ActiveSheetIndex();
  // The index is checked against the size of the screen table before it is used there.
  if (index >= 0 && index < project::kScreenTableEntries)
    preview_->SetBackColor(project::Tables().screens[size_t(index)].backColor);
}

void MakeGalleryDialog::OnWholeScreen() {
  CheckRadioButton(kIdWholeScreen, kIdImportPicture, kIdWholeScreen);
  preview_->Design(u"");
  if (vx::VxSheet* sheet = canvas_.ActiveSheet()) {
    canvas_.SelectAll();
    // The border units carry the page's frame, and on the first screen the project's
    // records and lock text: none of them goes into a gallery.
    std::vector<vx::VxUnit*> kept;
    // The units are gathered in a list of their own because the selection is cleared before they
    // are selected again.
    for (vx::VxUnit* unit : sheet->Selection()) {
      int32_t id = 0;
      unit->get_Id(id);
      if (id != view::kBorderUnitId) kept.push_back(unit);
    }
    sheet->ClearSelection();
    for (vx::VxUnit* unit : kept) sheet->Select(unit);
    // With nothing kept, neither the copy nor BuildEntry runs; otherwise older clipboard content
    // would be taken for the screen.
    if (!kept.empty()) canvas_.CopyToClipboard();
    sheet->ClearSelection();
    if (!kept.empty()) BuildEntry();
  }
  EnableNext();
}

void MakeGalleryDialog::RemoveEntry() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (sheet == nullptr || sheet->UnitCount() == 0) return;
  // Looking at the first unit is enough, as BuildEntry merges what it pastes into one. The lock,
  // protection and select mode it set there are undone before the unit is selected and deleted.
  vx::VxUnit* entry = sheet->UnitAt(0);
  entry->put_Locked(0);
  entry->put_Protect(0);
  entry->put_SelectMode(0);
  sheet->ClearSelection();
  sheet->Select(entry);
  preview_->DeleteSelection();
}

void MakeGalleryDialog::OnSelectedArea() {
  CheckRadioButton(kIdWholeScreen, kIdImportPicture, kIdSelectedArea);
  RemoveEntry();
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  std::vector<vx::VxUnit*> units;
  if (sheet != nullptr)
    for (vx::VxUnit* unit : captured_)
      if (OnSheet(*sheet, unit)) units.push_back(unit);
  if (units.empty()) {
    // RemoveEntry has emptied the preview, so the button is already disabled while the message is
    // up.
    EnableNext();
    ShowShellMessage("当前画面没有选择控件");
    return;
  }
  // A null sheet cannot get here: units is filled only when there is a sheet.
  sheet->ClearSelection();
  for (vx::VxUnit* unit : units) {
    unit->put_SelectMode(0);
    sheet->Select(unit);
  }
  canvas_.CopyToClipboard();
  BuildEntry();
  EnableNext();
}

void MakeGalleryDialog::OnImportPicture() {
  CheckRadioButton(kIdWholeScreen, kIdImportPicture, kIdImportPicture);
  RemoveEntry();
  // Calling an empty std::function would throw, so it is tested first; an import not set counts as
  // cancelled.
  if (TheImport() && TheImport()(this)) {
    BuildEntry();
  } else {
    CheckRadioButton(kIdWholeScreen, kIdImportPicture, kIdImportPicture);
  }
  EnableNext();
}

void MakeGalleryDialog::BuildEntry() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (sheet == nullptr) return;
  sheet->ClearSelection();
  preview_->PasteFromClipboard();
  // SelectAll takes in everything on the sheet, so an entry left from an earlier choice would be
  // merged into the new one. That is why the radio handlers empty the preview first.
  preview_->SelectAll();
  preview_->MergeElement();
  // With nothing selected after the merge there is no entry, and the clipboard keeps what it held
  // before.
  if (sheet->Selection().empty()) return;
  vx::VxSelectionGroup* group = sheet->SelectionGroup();
  group->put_Left(50);
  group->put_Top(50);
  for (vx::VxUnit* unit : sheet->Selection()) unit->SetName(u"AA");
  preview_->CopyToClipboard();
  // For the eye only: the stored entry is the one on the clipboard.
  vx::VxUnit* shown = sheet->Selection().front();
  shown->put_Height(60);
  shown->put_Width(60);
  shown->put_Locked(1);
  shown->put_Protect(1024);
  shown->put_SelectMode(1);
  sheet->ClearSelection();
}

void MakeGalleryDialog::EnableNext() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  EnableItem(ui::kIdOk, sheet != nullptr && sheet->UnitCount() > 0);
}

void MakeGalleryDialog::OnOK() {
  GalleryManagerDialog manager(this);
  // The manager pastes the entry from the clipboard when the user adds it. Its result is not
  // looked at: the wizard ends with OK however the manager was closed.
  manager.DoModal();
  EndDialog(ui::kIdOk);
}

void MakeGalleryDialog::OnCancel() {
  // Opening the wizard hid the grid of every canvas, so the view is asked to restore its own
  // setting.
  galleries::RequestGridReapply();
  EndDialog(ui::kIdCancel);
}

}  // namespace kv
